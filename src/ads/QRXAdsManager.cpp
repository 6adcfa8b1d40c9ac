/*
 * Looks up the ad manager afresh for each ad operation and forwards to it, keeping no pointer
 * between calls and only the consent flag as state of its own.
 */
#include "ads/QRXAdsManager.h"

#include <string>

#include "ads/AdMobManager.h"
#include "engine/ClassWide.h"
#include "engine/Engine.h"

namespace ORV {

namespace {

[[maybe_unused]] const bool kConsentKept = engine::ClassWide::keep(QRXAdsManager::m_consent);

// The design wants an ad manager in the first scene; a run without one still
// plays, with ads reported unavailable.
AdMobManager* manager() {
  AdMobManager* m = AdMobManager::sharedManager();
  if (!m) QRXAdsManager::log("No AdMobManager in the loaded scenes; ads are not available.");
  return m;
}

}  // namespace

void QRXAdsManager::log(std::string_view msg) {
  std::string line(TAG);
  line += msg;
  // Without a current engine the line is dropped.
  if (engine::Engine* e = engine::Engine::current()) e->log().info(line);
}

void QRXAdsManager::InitializeAds(bool consent, std::function<void()> callBack) {
  log("Initialize Calling");
  m_consent = consent;
  AdMobManager* m = manager();
  // The consent is already stored by now, but `callBack` is dropped and will not run.
  if (!m) return;
  m->initializeAds(consent, std::move(callBack));
  log("Initialize Called");
}

void QRXAdsManager::ShowRewardedAd(std::function<void()> callback,
                                   std::function<void()> noVideoAvailable) {
  log("RewardedAd Called");
  AdMobManager* m = manager();
  // The null test comes first, so a missing manager and an ad that is not ready share the fallback
  // below, where `callback` is dropped without running.
  if (m && m->isRewardedAdAvailable()) {
    m->ShowRewardedAd(std::move(callback));
    return;
  }
  if (noVideoAvailable) noVideoAvailable();
}

bool QRXAdsManager::isRewardedInterAdAvailable() {
  AdMobManager* m = manager();
  return m && m->isRewardedInterstitialAdAvailable();
}

void QRXAdsManager::ShowRewardedInterstitial(IRewardedInterstitialHandler* _delegate) {
  log("RewardedInterstitialAd Called");
  // With no manager, `_delegate` hears neither outcome.
  if (AdMobManager* m = manager()) m->ShowRewardedInterstitialAd(_delegate);
}

}  // namespace ORV
