#include "AudioTick.h"

#include "Containers/Ticker.h"
#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"

namespace Audio
{
	namespace
	{
		struct FAudioTickList
		{
			FCriticalSection Lock;
			TArray<TPair<IAudioTickable*, EAudioTickPhase>> Entries;
			FTSTicker::FDelegateHandle Handle;

			bool Contains(IAudioTickable* Tickable)
			{
				for (const TPair<IAudioTickable*, EAudioTickPhase>& Entry : Entries)
				{
					if (Entry.Key == Tickable)
					{
						return true;
					}
				}
				return false;
			}

			bool Tick(float DeltaTime)
			{
				for (EAudioTickPhase Phase : {EAudioTickPhase::Capture, EAudioTickPhase::Render})
				{
					TArray<IAudioTickable*> Now;
					{
						FScopeLock Guard(&Lock);
						for (const TPair<IAudioTickable*, EAudioTickPhase>& Entry : Entries)
						{
							if (Entry.Value == Phase)
							{
								Now.Add(Entry.Key);
							}
						}
					}
					for (IAudioTickable* Tickable : Now)
					{
						{
							FScopeLock Guard(&Lock);
							if (!Contains(Tickable))
							{
								continue;
							}
						}
						Tickable->AudioTick(FMath::Max<double>(DeltaTime, 0.0));
					}
				}
				return true;
			}
		};

		FAudioTickList& GetList()
		{
			static FAudioTickList* List = new FAudioTickList();
			return *List;
		}
	}

	void AddAudioTickable(IAudioTickable* Tickable, EAudioTickPhase Phase)
	{
		if (Tickable == nullptr)
		{
			return;
		}
		FAudioTickList& List = GetList();
		FScopeLock Guard(&List.Lock);
		if (List.Contains(Tickable))
		{
			return;
		}
		List.Entries.Add(TPair<IAudioTickable*, EAudioTickPhase>(Tickable, Phase));
		if (!List.Handle.IsValid())
		{
			List.Handle = FTSTicker::GetCoreTicker().AddTicker(TEXT("Audio"), 0.f, [](float DeltaTime) { return GetList().Tick(DeltaTime); });
		}
	}

	void RemoveAudioTickable(IAudioTickable* Tickable)
	{
		FAudioTickList& List = GetList();
		FScopeLock Guard(&List.Lock);
		for (int32 Index = List.Entries.Num() - 1; Index >= 0; --Index)
		{
			if (List.Entries[Index].Key == Tickable)
			{
				List.Entries.RemoveAt(Index);
			}
		}
	}
}
