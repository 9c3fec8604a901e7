// The texts a player sets that the server sends every player of the room: the languages it chooses
// for the room, its models' and catalog items' addresses, its voice identity, its device's names and
// the values it enters into the scene. Each kind is held to what it means (a row of one table: its
// longest length, a setting, and for a language one the scene offers); a text past it is refused
// with one log line a burst and changes nothing. A remote player's texts are also paid from its
// share of what the server sends for them: a budget of bytes that refills (FRefillBudget), held by
// the player's controller on the server, charged for every copy the server sends each player. A
// text that finds the share short waits until the share has earned it, in order, the newest of its
// slot in place of an older one (a state that changed again needs only its last value), so that no
// player's calls make the server send another more than the share's rate and burst.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Misc/RefillBudget.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

class AVornicController;
class UObject;

enum class EVornicRoomText : uint8
{
	// A language for the room's voice commands, or its written language: one the scene offers (or
	// none, the empty tag).
	VoiceLanguage,
	WrittenLanguage,
	// An address a model or catalog item is loaded from.
	Address,
	// The player's identity in the voice chat.
	VoiceIdentity,
	// A name of the player's device (headset, processor).
	DeviceName,
	// A value the player types into a text field or a page sets for it.
	EnteredText,
};

// What a waiting text stands for: a newer text of the same slot takes its place. A slot that does
// not replace (each call adds one, a catalog item placed) waits beside the others.
struct FVornicRoomTextSlot
{
	EVornicRoomText Kind = EVornicRoomText::EnteredText;
	TWeakObjectPtr<const UObject> Object;
	FString Name;
	bool bReplaces = true;

	bool Matches(const FVornicRoomTextSlot& Other) const
	{
		return bReplaces && Other.bReplaces && Kind == Other.Kind && Object == Other.Object && Name.Equals(Other.Name, ESearchCase::CaseSensitive);
	}
};

// One player's share (its controller holds it on the server).
class VORNICRIZIZIRI_API FVornicRoomTextShare
{
public:
	// Runs Apply at once when nothing waits and the budget pays Cost at Now; otherwise Apply waits,
	// in place of the one of the same slot when one waits, as long as what waits costs at most the
	// budget's burst. False when it cannot wait (nothing runs).
	bool Spend(const FVornicRoomTextSlot& Slot, double Cost, TFunction<void()> Apply, double Rate, double Burst, double Now);
	// Runs what waits, in order, while the budget pays it; true while something still waits.
	bool RunWaiting(double Now);
	int32 NumWaiting() const { return Waiting.Num(); }
	// True for the first refusal of a burst (one ends after QuietSeconds without a refusal).
	bool NoteRefusal(double Now);

	static constexpr double QuietSeconds = 5.0;
	FTimerHandle WaitTimer;

private:
	struct FWaiting
	{
		FVornicRoomTextSlot Slot;
		double Cost = 0.0;
		TFunction<void()> Apply;
	};
	FRefillBudget Budget;
	bool bStarted = false;
	TArray<FWaiting> Waiting;
	double WaitingCost = 0.0;
	double LastRefusalAt = -1.0e18;
};

namespace VornicRoomTexts
{
	// The longest text of a kind, in characters (its setting).
	VORNICRIZIZIRI_API int32 MaxChars(EVornicRoomText Kind);
	// Whether Text may be a text of Kind in the world of Context.
	VORNICRIZIZIRI_API bool IsAcceptable(const UObject* Context, EVornicRoomText Kind, const FString& Text);
	// What the server sends every player for Texts (all of one kind), each sent Sends times, plus
	// ExtraBytes (an actor the call makes): the bytes of the texts, and a call's framing for each send.
	VORNICRIZIZIRI_API double CostOf(TArrayView<const FString> Texts, int32 Sends, int32 ExtraBytes = 0);
	// On the machine that runs Player's call: holds Texts (all of Slot's kind) to what they mean and
	// runs Apply, at once or, for a remote player of a server whose share is short, once the share
	// has earned what the server sends for them. False when a text is refused or cannot wait (with
	// one log line a burst, What naming the call); Apply then never runs. A deferred Apply finds what
	// it needs through weak references. Without a player (a call of nobody's) Texts are only held
	// to what they mean.
	VORNICRIZIZIRI_API bool Set(AVornicController* Player, const FVornicRoomTextSlot& Slot, TArrayView<const FString> Texts, int32 Sends,
		const TCHAR* What, TFunction<void()> Apply, int32 ExtraBytes = 0);
	// The share's rate and burst in bytes (their settings).
	VORNICRIZIZIRI_API double ShareBytesPerSecond();
	VORNICRIZIZIRI_API double ShareBurstBytes();
}
