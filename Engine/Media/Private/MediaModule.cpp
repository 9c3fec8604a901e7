#include "IMediaModule.h"

#include "Containers/Ticker.h"
#include "HAL/PlatformTime.h"
#include "Misc/ScopeLock.h"
#include "Modules/ModuleManager.h"

namespace
{
	class FMediaClock final : public IMediaClock
	{
	public:
		void AddSink(const TSharedRef<IMediaClockSink, ESPMode::ThreadSafe>& Sink) override
		{
			FScopeLock Guard(&Lock);
			for (const TWeakPtr<IMediaClockSink, ESPMode::ThreadSafe>& Existing : Sinks)
			{
				if (Existing.Pin().Get() == &Sink.Get())
				{
					return;
				}
			}
			Sinks.Add(Sink);
		}

		void RemoveSink(const TSharedRef<IMediaClockSink, ESPMode::ThreadSafe>& Sink) override
		{
			FScopeLock Guard(&Lock);
			Sinks.RemoveAll([&Sink](const TWeakPtr<IMediaClockSink, ESPMode::ThreadSafe>& Existing)
				{
					const TSharedPtr<IMediaClockSink, ESPMode::ThreadSafe> Pinned = Existing.Pin();
					return !Pinned.IsValid() || Pinned.Get() == &Sink.Get();
				});
		}

		FTimespan GetTimecode() const override { return Timecode; }

		int32 GetNumSinks() const override
		{
			FScopeLock Guard(&Lock);
			int32 Alive = 0;
			for (const TWeakPtr<IMediaClockSink, ESPMode::ThreadSafe>& Sink : Sinks)
			{
				Alive += Sink.IsValid() ? 1 : 0;
			}
			return Alive;
		}

		void Tick(float DeltaSeconds)
		{
			const FTimespan Delta = FTimespan::FromSeconds(FMath::Max(DeltaSeconds, 0.f));
			Timecode += Delta;
			TArray<TSharedPtr<IMediaClockSink, ESPMode::ThreadSafe>> Now;
			{
				FScopeLock Guard(&Lock);
				Sinks.RemoveAll([](const TWeakPtr<IMediaClockSink, ESPMode::ThreadSafe>& Sink) { return !Sink.IsValid(); });
				for (const TWeakPtr<IMediaClockSink, ESPMode::ThreadSafe>& Sink : Sinks)
				{
					Now.Add(Sink.Pin());
				}
			}
			for (const TSharedPtr<IMediaClockSink, ESPMode::ThreadSafe>& Sink : Now)
			{
				if (Sink.IsValid())
				{
					Sink->TickInput(Delta, Timecode);
				}
			}
			for (const TSharedPtr<IMediaClockSink, ESPMode::ThreadSafe>& Sink : Now)
			{
				if (Sink.IsValid())
				{
					Sink->TickFetch(Delta, Timecode);
				}
			}
			for (const TSharedPtr<IMediaClockSink, ESPMode::ThreadSafe>& Sink : Now)
			{
				if (Sink.IsValid())
				{
					Sink->TickRender(Delta, Timecode);
				}
			}
			for (const TSharedPtr<IMediaClockSink, ESPMode::ThreadSafe>& Sink : Now)
			{
				if (Sink.IsValid())
				{
					Sink->TickOutput(Delta, Timecode);
				}
			}
		}

	private:
		mutable FCriticalSection Lock;
		TArray<TWeakPtr<IMediaClockSink, ESPMode::ThreadSafe>> Sinks;
		FTimespan Timecode;
	};

	class FMediaModule final : public IMediaModule
	{
	public:
		void StartupModule() override
		{
			TickHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("MediaClock"), 0.f, [this](float DeltaTime)
				{
					Clock.Tick(DeltaTime);
					return true;
				});
		}
		void ShutdownModule() override
		{
			FTSTicker::RemoveTicker(TickHandle);
		}
		IMediaClock& GetClock() override { return Clock; }

	private:
		FMediaClock Clock;
		FTSTicker::FDelegateHandle TickHandle;
	};
}

IMPLEMENT_MODULE(FMediaModule, Media)
