#ifdef __EMSCRIPTEN__

#include "app/Browser.h"

#include <emscripten.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/services/AnalyticsFile.h"
#include "engine/services/UrlOpener.h"

namespace orv {

namespace {

class BrowserUrlOpener final : public engine::UrlOpener {
 public:
  bool launch(const std::string& url, std::string& error) override {
    const std::string address = engine::browserFormOf(url);
    if (address.empty()) {
      error = "not a link a browser opens";
      return false;
    }
    // The new tab gets no handle on the game's page.
    const int opened = EM_ASM_INT(
        {
          var address = UTF8ToString($0);
          var tab = window.open(address, '_blank');
          if (!tab) return 0;
          // What the game opened, for the page's tests and its console.
          (window.orvOpenedLinks = window.orvOpenedLinks || []).push(address);
          tab.opener = null;
          return 1;
        },
        address.c_str());
    if (!opened) error = "the browser blocked the new tab";
    return opened != 0;
  }
};

}  // namespace

void installBrowserServices(engine::Engine& engine) {
  engine.provide<engine::AnalyticsSdk>(std::make_shared<engine::ConsoleAnalytics>(engine));
  engine.provide<engine::UrlOpener>(std::make_shared<BrowserUrlOpener>());
  // The page's files live in memory: each save is copied to IndexedDB (the
  // page queues the copies, one at a time).
  engine.settings().onSaved([] {
    EM_ASM({
      if (Module.orvPersist) Module.orvPersist();
    });
  });
}

}  // namespace orv

#endif
