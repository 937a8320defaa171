// Backend-independent parts of the toolkit.
#include "toolkit/Toolkit.h"

#include <utility>

namespace Toolkit {

TControl::TControl(TForm& form, TGroupBox* parent, TControlKind kind, std::string name)
    : form_(form), parent_(parent), kind_(kind), name_(std::move(name)) {
  form.controls_.push_back(this);
}

TApplication& Application() {
  static TApplication app;
  return app;
}

}  // namespace Toolkit
