// Tickers: functions called once their delay has passed, again after every further delay, for as
// long as they return true. The core ticker is ticked by the engine loop on the game thread.
// Adding and removing are safe from any thread and from inside a ticker.
#pragma once

#include "CoreTypes.h"
#include "Delegates/Delegate.h"
#include "Templates/Function.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

DECLARE_DELEGATE_RetVal_OneParam(bool, FTickerDelegate, float);

class CORE_API FTSTicker
{
public:
	struct FElement;

	// Names one registration. Valid while the registration lasts: it turns invalid once the
	// ticker is removed or has returned false.
	class FDelegateHandle
	{
	public:
		FDelegateHandle() = default;
		bool IsValid() const;
		void Reset() { Element.reset(); }
		bool operator==(const FDelegateHandle& Other) const
		{
			return !Element.owner_before(Other.Element) && !Other.Element.owner_before(Element);
		}
		bool operator!=(const FDelegateHandle& Other) const { return !(*this == Other); }

	private:
		friend class FTSTicker;
		explicit FDelegateHandle(const std::shared_ptr<FElement>& InElement) : Element(InElement) {}
		std::weak_ptr<FElement> Element;
	};

	FTSTicker();
	~FTSTicker();
	FTSTicker(const FTSTicker&) = delete;
	FTSTicker& operator=(const FTSTicker&) = delete;

	// The engine's ticker, ticked once per frame.
	static FTSTicker& GetCoreTicker();

	// Calls InDelegate(DeltaTime) every InDelay seconds of ticked time (every tick for 0). A ticker
	// added during a tick first runs in a later tick.
	FDelegateHandle AddTicker(const FTickerDelegate& InDelegate, float InDelay = 0.0f);
	FDelegateHandle AddTicker(const TCHAR* InName, float InDelay, TFunction<bool(float)> Function);

	template <typename FunctorType>
		requires(std::is_invocable_r_v<bool, std::decay_t<FunctorType>&, float> &&
			!std::is_same_v<std::decay_t<FunctorType>, FTickerDelegate>)
	FDelegateHandle AddTicker(FunctorType&& Function, float InDelay = 0.0f)
	{
		return AddTicker(nullptr, InDelay, TFunction<bool(float)>(std::forward<FunctorType>(Function)));
	}

	// Removes a registration; nothing happens for an invalid handle. Called from another thread while
	// that ticker runs, waits until it has returned.
	static void RemoveTicker(FDelegateHandle Handle);

	// Advances this ticker's time and calls every ticker that is due, in the order they were added.
	void Tick(float DeltaTime);

	int32 Num() const;

private:
	FDelegateHandle AddElement(std::shared_ptr<FElement> Element, float InDelay);
	void Remove(const std::shared_ptr<FElement>& Element);

	mutable std::mutex Mutex;
	std::condition_variable FiringDone;
	std::vector<std::shared_ptr<FElement>> Elements;
	std::shared_ptr<FElement> CurrentElement;
	uint32 TickingThreadId = 0;
	double CurrentTime = 0.0;
};

// An object ticked by a ticker (the core ticker by default) for as long as it exists.
class CORE_API FTSTickerObjectBase
{
public:
	virtual bool Tick(float DeltaTime) = 0;

protected:
	explicit FTSTickerObjectBase(float InDelay = 0.0f, FTSTicker& InTicker = FTSTicker::GetCoreTicker());
	virtual ~FTSTickerObjectBase();

private:
	FTSTicker::FDelegateHandle TickHandle;
};
