#include "Characters/VornicRoomTexts.h"

#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Misc/LimitSetting.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicRoomTexts, Log, All);

namespace
{
	constexpr const TCHAR* Section = TEXT("/Script/VornicRIZiziri.VornicController");

	// A language tag is a few dozen characters at most (a language, a script, a region, variants).
	const TLimitSetting<int32> MaxLanguageTagChars(Section, TEXT("MaxLanguageTagChars"), 64, 2, 4096, ELimitIni::Game);
	// An address of a model or catalog item; a signed address of an object store is some 2,000.
	const TLimitSetting<int32> MaxAddressChars(Section, TEXT("MaxRoomAddressChars"), 4096, 256, 1 << 20, ELimitIni::Game);
	const TLimitSetting<int32> MaxVoiceIdentityChars(Section, TEXT("MaxVoiceIdentityChars"), 256, 16, 1 << 20, ELimitIni::Game);
	const TLimitSetting<int32> MaxDeviceNameChars(Section, TEXT("MaxDeviceNameChars"), 256, 16, 1 << 20, ELimitIni::Game);
	// A value typed into a scene's text field or set by a page: several pages of text.
	const TLimitSetting<int32> MaxEnteredTextChars(Section, TEXT("MaxEnteredTextChars"), 8192, 64, 1 << 20, ELimitIni::Game);
	// A player's share of what the server sends every player for its texts. Its burst holds the
	// longest text of any kind with its copies; an honest player's join sends a few hundred bytes.
	const TLimitSetting<int32> ShareBytesPerSecondSetting(Section, TEXT("RoomTextBytesPerSecond"), 16 * 1024, 1, 1 << 30, ELimitIni::Game);
	const TLimitSetting<int32> ShareBurstBytesSetting(Section, TEXT("RoomTextBurstBytes"), 32 * 1024, 1024, 1 << 30, ELimitIni::Game);

	// What a call that sends a text costs beside the text: the message's framing, the object it
	// names and the call's or property's name.
	constexpr double SendCost = 256.0;
	// How often what waits is looked at.
	constexpr float WaitCheckSeconds = 0.1f;

	const AVornicViewerGameState* GameStateOf(const UObject* Context)
	{
		const UWorld* World = Context ? Context->GetWorld() : nullptr;
		return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	}

	bool IsOfferedVoiceLanguage(const UObject* Context, const FString& Tag)
	{
		const AVornicViewerGameState* GameState = GameStateOf(Context);
		return Tag.IsEmpty() || (GameState && GameState->IsOfferedVoiceCommandsLanguage(Tag));
	}

	bool IsOfferedWrittenLanguage(const UObject* Context, const FString& Tag)
	{
		const AVornicViewerGameState* GameState = GameStateOf(Context);
		return Tag.IsEmpty() || (GameState && GameState->IsOfferedWrittenLanguage(Tag));
	}

	// A voice identity the player may be heard under: its own (vouched for, or nobody else's).
	bool IsOwnVoiceIdentity(const UObject* Context, const FString& Identity)
	{
		const AVornicController* Player = Cast<const AVornicController>(Context);
		const AVornicPlayerState* State = Player ? Player->GetPlayerState<AVornicPlayerState>() : nullptr;
		return !State || State->MayBeHeardAs(Identity);
	}

	struct FKindRow
	{
		EVornicRoomText Kind;
		const TCHAR* Name;
		const TLimitSetting<int32>& MaxChars;
		// What the text must be beside its length (null: any text within it).
		bool (*Means)(const UObject* Context, const FString& Text);
		const TCHAR* Meaning;
	};

	const FKindRow Kinds[] = {
		{EVornicRoomText::VoiceLanguage, TEXT("voice-command language"), MaxLanguageTagChars, &IsOfferedVoiceLanguage, TEXT("a language the scene offers")},
		{EVornicRoomText::WrittenLanguage, TEXT("written language"), MaxLanguageTagChars, &IsOfferedWrittenLanguage, TEXT("a language the scene offers")},
		{EVornicRoomText::Address, TEXT("address"), MaxAddressChars, nullptr, nullptr},
		{EVornicRoomText::VoiceIdentity, TEXT("voice identity"), MaxVoiceIdentityChars, &IsOwnVoiceIdentity, TEXT("the player's own (another player is heard under it)")},
		{EVornicRoomText::DeviceName, TEXT("device name"), MaxDeviceNameChars, nullptr, nullptr},
		{EVornicRoomText::EnteredText, TEXT("entered text"), MaxEnteredTextChars, nullptr, nullptr},
	};

	const FKindRow& RowOf(EVornicRoomText Kind)
	{
		for (const FKindRow& Row : Kinds)
		{
			if (Row.Kind == Kind)
			{
				return Row;
			}
		}
		return Kinds[UE_ARRAY_COUNT(Kinds) - 1];
	}

	// A remote player's call on a server: what it sets, the server sends every player.
	bool IsRemotePlayerOnServer(const AVornicController& Player)
	{
		const UWorld* World = Player.GetWorld();
		const ENetMode Mode = World ? World->GetNetMode() : NM_Standalone;
		return (Mode == NM_DedicatedServer || Mode == NM_ListenServer) && !Player.IsLocalController();
	}

	void Refuse(AVornicController* Player, const TCHAR* What, const FString& Why)
	{
		FVornicRoomTextShare* Share = Player ? &Player->GetRoomTextShare() : nullptr;
		if (!Share || Share->NoteRefusal(FPlatformTime::Seconds()))
		{
			UE_LOG(LogVornicRoomTexts, Warning, TEXT("%s refused: %s"), What, *Why);
		}
	}

	void WatchWaiting(AVornicController& Player)
	{
		FVornicRoomTextShare& Share = Player.GetRoomTextShare();
		UWorld* World = Player.GetWorld();
		if (!World || World->GetTimerManager().IsTimerActive(Share.WaitTimer))
		{
			return;
		}
		TWeakObjectPtr<AVornicController> Weak(&Player);
		World->GetTimerManager().SetTimer(
			Share.WaitTimer,
			[Weak]() {
				AVornicController* Live = Weak.Get();
				if (Live && !Live->GetRoomTextShare().RunWaiting(FPlatformTime::Seconds()) && Live->GetWorld())
				{
					Live->GetWorld()->GetTimerManager().ClearTimer(Live->GetRoomTextShare().WaitTimer);
				}
			},
			WaitCheckSeconds, true);
	}
}

// The share -----------------------------------------------------------------------------------------

bool FVornicRoomTextShare::Spend(const FVornicRoomTextSlot& Slot, double Cost, TFunction<void()> Apply, double Rate, double Burst, double Now)
{
	if (!bStarted)
	{
		Budget = FRefillBudget(Rate, Burst, Now);
		bStarted = true;
	}
	else if (Budget.GetRate() != Rate || Budget.GetBurst() != Burst)
	{
		Budget.Reset(Rate, Burst, Now);
	}
	// A text dearer than the whole burst waits for a full budget, never for ever.
	Cost = FMath::Min(Cost, Burst);
	RunWaiting(Now);
	if (Waiting.IsEmpty() && Budget.TryPay(Cost, Now))
	{
		Apply();
		return true;
	}
	for (FWaiting& Entry : Waiting)
	{
		if (Entry.Slot.Matches(Slot))
		{
			if (WaitingCost - Entry.Cost + Cost > Burst)
			{
				return false;
			}
			WaitingCost += Cost - Entry.Cost;
			Entry.Cost = Cost;
			Entry.Apply = MoveTemp(Apply);
			return true;
		}
	}
	if (WaitingCost + Cost > Burst)
	{
		return false;
	}
	WaitingCost += Cost;
	Waiting.Add(FWaiting{Slot, Cost, MoveTemp(Apply)});
	return true;
}

bool FVornicRoomTextShare::RunWaiting(double Now)
{
	while (!Waiting.IsEmpty() && Budget.TryPay(Waiting[0].Cost, Now))
	{
		FWaiting Entry = MoveTemp(Waiting[0]);
		Waiting.RemoveAt(0);
		WaitingCost = Waiting.IsEmpty() ? 0.0 : WaitingCost - Entry.Cost;
		Entry.Apply();
	}
	return !Waiting.IsEmpty();
}

bool FVornicRoomTextShare::NoteRefusal(double Now)
{
	const bool bFirst = Now - LastRefusalAt > QuietSeconds;
	LastRefusalAt = Now;
	return bFirst;
}

// The table -------------------------------------------------------------------------------------------

int32 VornicRoomTexts::MaxChars(EVornicRoomText Kind)
{
	return RowOf(Kind).MaxChars.Get();
}

bool VornicRoomTexts::IsAcceptable(const UObject* Context, EVornicRoomText Kind, const FString& Text)
{
	const FKindRow& Row = RowOf(Kind);
	return Text.Len() <= Row.MaxChars.Get() && (!Row.Means || Row.Means(Context, Text));
}

double VornicRoomTexts::CostOf(TArrayView<const FString> Texts, int32 Sends, int32 ExtraBytes)
{
	double Bytes = SendCost;
	for (const FString& Text : Texts)
	{
		Bytes += 2.0 * Text.Len();
	}
	return double(FMath::Max(Sends, 1)) * Bytes + double(FMath::Max(ExtraBytes, 0));
}

double VornicRoomTexts::ShareBytesPerSecond()
{
	return ShareBytesPerSecondSetting.Get();
}

double VornicRoomTexts::ShareBurstBytes()
{
	return ShareBurstBytesSetting.Get();
}

bool VornicRoomTexts::Set(AVornicController* Player, const FVornicRoomTextSlot& Slot, TArrayView<const FString> Texts, int32 Sends,
	const TCHAR* What, TFunction<void()> Apply, int32 ExtraBytes)
{
	const FKindRow& Row = RowOf(Slot.Kind);
	const int32 Longest = Row.MaxChars.Get();
	for (const FString& Text : Texts)
	{
		// The text itself is the player's: its length is said, never its content.
		if (Text.Len() > Longest)
		{
			Refuse(Player, What, FString::Printf(TEXT("a %s of %d characters (at most %d)"), Row.Name, Text.Len(), Longest));
			return false;
		}
		if (Row.Means && !Row.Means(Player, Text))
		{
			Refuse(Player, What, FString::Printf(TEXT("the %s is not %s"), Row.Name, Row.Meaning));
			return false;
		}
	}
	if (!Player || !IsRemotePlayerOnServer(*Player))
	{
		Apply();
		return true;
	}
	FVornicRoomTextShare& Share = Player->GetRoomTextShare();
	if (!Share.Spend(Slot, CostOf(Texts, Sends, ExtraBytes), MoveTemp(Apply), ShareBytesPerSecond(), ShareBurstBytes(), FPlatformTime::Seconds()))
	{
		Refuse(Player, What, TEXT("the player sends the room more than its share"));
		return false;
	}
	if (Share.NumWaiting() > 0)
	{
		WatchWaiting(*Player);
	}
	return true;
}
