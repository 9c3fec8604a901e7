#include "Containers/Ticker.h"

#include "HAL/PlatformTLS.h"

#include <algorithm>

struct FTSTicker::FElement
{
	FTSTicker* Owner = nullptr;
	FTickerDelegate Delegate;
	TFunction<bool(float)> Function;
	double FireTime = 0.0;
	float DelayTime = 0.0f;
	bool bRemoved = false; // guarded by the owner's mutex

	bool Fire(float DeltaTime)
	{
		if (Function)
		{
			return Function(DeltaTime);
		}
		return Delegate.IsBound() && Delegate.Execute(DeltaTime);
	}
};

bool FTSTicker::FDelegateHandle::IsValid() const
{
	std::shared_ptr<FElement> Pinned = Element.lock();
	if (!Pinned)
	{
		return false;
	}
	std::lock_guard<std::mutex> Lock(Pinned->Owner->Mutex);
	return !Pinned->bRemoved;
}

FTSTicker::FTSTicker() = default;

FTSTicker::~FTSTicker()
{
	std::lock_guard<std::mutex> Lock(Mutex);
	for (const std::shared_ptr<FElement>& Element : Elements)
	{
		Element->bRemoved = true;
	}
	Elements.clear();
}

FTSTicker& FTSTicker::GetCoreTicker()
{
	// Never destroyed: handles may be removed during static destruction.
	static FTSTicker* Ticker = new FTSTicker();
	return *Ticker;
}

FTSTicker::FDelegateHandle FTSTicker::AddElement(std::shared_ptr<FElement> Element, float InDelay)
{
	Element->Owner = this;
	Element->DelayTime = InDelay > 0.0f ? InDelay : 0.0f;
	std::lock_guard<std::mutex> Lock(Mutex);
	Element->FireTime = CurrentTime + Element->DelayTime;
	Elements.push_back(Element);
	return FDelegateHandle(Element);
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const FTickerDelegate& InDelegate, float InDelay)
{
	auto Element = std::make_shared<FElement>();
	Element->Delegate = InDelegate;
	return AddElement(std::move(Element), InDelay);
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const TCHAR* /*InName*/, float InDelay, TFunction<bool(float)> Function)
{
	auto Element = std::make_shared<FElement>();
	Element->Function = std::move(Function);
	return AddElement(std::move(Element), InDelay);
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle)
{
	if (std::shared_ptr<FElement> Element = Handle.Element.lock())
	{
		Element->Owner->Remove(Element);
	}
}

void FTSTicker::Remove(const std::shared_ptr<FElement>& Element)
{
	std::unique_lock<std::mutex> Lock(Mutex);
	Element->bRemoved = true;
	auto It = std::find(Elements.begin(), Elements.end(), Element);
	if (It != Elements.end())
	{
		Elements.erase(It);
	}
	if (TickingThreadId != FPlatformTLS::GetCurrentThreadId())
	{
		FiringDone.wait(Lock, [&] { return CurrentElement != Element; });
	}
}

void FTSTicker::Tick(float DeltaTime)
{
	std::vector<std::shared_ptr<FElement>> Due;
	double Now;
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		CurrentTime += DeltaTime;
		Now = CurrentTime;
		TickingThreadId = FPlatformTLS::GetCurrentThreadId();
		Due = Elements;
	}
	for (const std::shared_ptr<FElement>& Element : Due)
	{
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			if (Element->bRemoved || Element->FireTime > Now)
			{
				continue;
			}
			CurrentElement = Element;
		}
		const bool bKeep = Element->Fire(DeltaTime);
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			CurrentElement.reset();
			if (!bKeep)
			{
				Element->bRemoved = true;
				auto It = std::find(Elements.begin(), Elements.end(), Element);
				if (It != Elements.end())
				{
					Elements.erase(It);
				}
			}
			else
			{
				Element->FireTime = Now + Element->DelayTime;
			}
		}
		FiringDone.notify_all();
	}
	std::lock_guard<std::mutex> Lock(Mutex);
	TickingThreadId = 0;
}

int32 FTSTicker::Num() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return static_cast<int32>(Elements.size());
}

FTSTickerObjectBase::FTSTickerObjectBase(float InDelay, FTSTicker& InTicker)
{
	TickHandle = InTicker.AddTicker(nullptr, InDelay, [this](float DeltaTime) { return Tick(DeltaTime); });
}

FTSTickerObjectBase::~FTSTickerObjectBase()
{
	FTSTicker::RemoveTicker(TickHandle);
}
