#pragma once

#include <memory>

namespace ORV {

// Whoever shows a rewarded interstitial hears its outcome through this: for
// each showing that ends in a dismissal, exactly one of the two, once, from
// the ad manager's frame update. A showing that fails to present calls
// neither.
class IRewardedInterstitialHandler {
 public:
  virtual ~IRewardedInterstitialHandler() { *alive_ = false; }

  virtual void onRewardGranted() = 0;
  virtual void onRewardAdDismissedBeforeGrant() = 0;

 protected:
  IRewardedInterstitialHandler() = default;
  // A copy is a handler of its own, with its own lifetime.
  IRewardedInterstitialHandler(const IRewardedInterstitialHandler&) {}
  IRewardedInterstitialHandler& operator=(const IRewardedInterstitialHandler&) { return *this; }

 private:
  friend class RewardedInterstitialHandlerRef;
  // Lets the manager tell that a handler it still holds has been destroyed
  // (a scene component that went with its scene) instead of calling into it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A weak hold on a handler: reads as none once the handler is destroyed.
class RewardedInterstitialHandlerRef {
 public:
  RewardedInterstitialHandlerRef() = default;
  RewardedInterstitialHandlerRef(IRewardedInterstitialHandler* handler)
      : handler_(handler), alive_(handler ? handler->alive_ : nullptr) {}

  IRewardedInterstitialHandler* get() const { return alive_ && *alive_ ? handler_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = {}; }

 private:
  IRewardedInterstitialHandler* handler_ = nullptr;
  std::shared_ptr<bool> alive_;
};

}  // namespace ORV
