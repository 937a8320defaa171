// Backend-independent parts of the toolkit.
#include "toolkit/Toolkit.h"

#include <algorithm>
#include <utility>

namespace Toolkit {

// Stores only the pointer: the derived part of the control is not built yet at this point, so
// nothing here may call into it.
TControl::TControl(TForm& form, TGroupBox* parent, TControlKind kind, std::string name)
    : form_(form), parent_(parent), kind_(kind), name_(std::move(name)) {
  form.controls_.push_back(this);
}

TApplication& Application() {
  static TApplication app;
  return app;
}

namespace {

// The controls whose parent is `parent`, with a tab order, sorted by it; the sort is
// stable so equal orders keep declaration order.
std::vector<TControl*> ChildrenInTabOrder(const TForm& form, const TGroupBox* parent) {
  std::vector<TControl*> children;
  for (TControl* c : form.Controls()) {
    // A negative TabOrder on a group box leaves out everything inside it as well, since
    // AppendStops descends only into boxes returned here.
    if (c->Parent() == parent && c->TabOrder >= 0) children.push_back(c);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder < b->TabOrder; });
  return children;
}

// Walks depth first, so a box's children take its place: orders Edit 0, Box 1 (two radio buttons),
// Button 2 give edit, radio, radio, button.
void AppendStops(const TForm& form, const TGroupBox* parent, std::vector<TControl*>& out) {
  for (TControl* c : ChildrenInTabOrder(form, parent)) {
    if (c->Kind() == TControlKind::GroupBox) {
      AppendStops(form, static_cast<const TGroupBox*>(c), out);
    } else if (c->Kind() != TControlKind::Label) {
      out.push_back(c);
    }
  }
}

}  // namespace

void StoppedAtEdge(TForm* form) noexcept {
  try {
    if (form == nullptr) form = Application().MainForm();
    if (form == nullptr) return;
    if (form->OnException) {
      form->OnException();
    } else {
      form->Close();
    }
  } catch (...) {
    // The form could not end the run itself: closing it at least ends the loop.
    try {
      if (form != nullptr) form->Close();
    } catch (...) {
    }
  }
}

std::vector<TControl*> TabSequence(const TForm& form) {
  std::vector<TControl*> out;
  AppendStops(form, nullptr, out);
  return out;
}

char AccessKey(std::string_view caption) {
  // Stops one short of the end, so a trailing "&" marks nothing and caption[i + 1] always exists.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    const char next = caption[i + 1];
    if (next == '&') {
      ++i;
      continue;
    }
    if (next >= 'a' && next <= 'z') return static_cast<char>(next - 'a' + 'A');
    if ((next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9')) return next;
    // The first single "&" decides, even when no letter or digit follows it; later ones are not
    // tried.
    return 0;
  }
  return 0;
}

std::string ShownCaption(std::string_view caption) {
  std::string shown;
  shown.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Skips the "&" and copies the next character unseen, so "A&&B" gives "A&B"; a trailing "&"
    // has nothing after it and is kept.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

}  // namespace Toolkit
