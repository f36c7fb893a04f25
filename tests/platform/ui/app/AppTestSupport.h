#pragma once

// Small fixtures for the controller, window and touch tests: a controller
// that writes its life cycle into a shared journal, a view that records the
// touches it gets, and a key window with a root controller.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"

namespace vk::test {

using Journal = std::vector<std::string>;

class JournalController : public ViewController {
public:
    JournalController(std::string name, Journal* journal) : name_(std::move(name)), journal_(journal) {
        setTitle(name_);
    }
    void loadView() override {
        note("loadView");
        ViewController::loadView();
    }
    void viewDidLoad() override { note("didLoad"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void motionEnded(MotionEvent) override { note("shake"); }

private:
    void note(const std::string& what) { journal_->push_back(name_ + "." + what); }
    std::string name_;
    Journal* journal_;
};

// Records every touch phase it gets ("began", "moved", "ended", "cancelled").
class TouchRecorder : public View {
public:
    using View::View;
    void touchesBegan(const Touch&) override { phases.push_back("began"); }
    void touchesMoved(const Touch&) override { phases.push_back("moved"); }
    void touchesEnded(const Touch&) override { phases.push_back("ended"); }
    void touchesCancelled(const Touch&) override { phases.push_back("cancelled"); }
    std::string displayedText() const override { return text; }

    std::vector<std::string> phases;
    std::string text;
};

inline std::shared_ptr<Window> showKeyWindow(std::shared_ptr<ViewController> root) {
    auto window = View::make<Window>();
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
}

// The journal entries since the mark, and a new mark.
inline Journal since(const Journal& journal, size_t& mark) {
    Journal out(journal.begin() + long(mark), journal.end());
    mark = journal.size();
    return out;
}

} // namespace vk::test
