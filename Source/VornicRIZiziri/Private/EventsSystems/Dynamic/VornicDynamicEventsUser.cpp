/*
 * Runs events when a user joins, presses or releases a grip, or presses or releases a character
 * key. For grips and keys, StaticPass reads the hand or key from input 1 and Enable uses it to
 * decide what to subscribe to, so the static pass has to come first. Join notices come from the
 * game mode, grip notices from the game state and key notices from static members of
 * AVornicController. Each run carries the user, and key runs put the reported key before it.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsUser.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	void FireWithUser(UVornicDynamicEvent& Event, AVornicController* User)
	{
		Event.TriggerWithValues({MakeDynamicData<FPlayerControllerData>(User)});
	}

	// The hand option of input 1, when it holds one.
	FString ReadHandOption(const UVornicDynamicEvent& Event)
	{
		// A missing port or a value of another type gives an empty option, which names no hand, so
		// EnableGrip subscribes to nothing.
		const FStringOptionData* Option = Event.InputPorts.Num() >= 2 ? DynamicDataAs<FStringOptionData>(Event.GetInputPortStaticData(1), EDynamicPortDataType::eStringOption) : nullptr;
		return Option ? Option->Value : FString();
	}

	// The key of input 1: exactly one character, a space standing for "Space"; else empty.
	FString ReadKeyName(const UVornicDynamicEvent& Event)
	{
		const FStringData* Key = Event.InputPorts.Num() >= 2 ? DynamicDataAs<FStringData>(Event.GetInputPortStaticData(1), EDynamicPortDataType::eString) : nullptr;
		// "a" stays "a" and a single space becomes "Space", while "F1" has two characters and
		// gives an empty name, which EnableKey ignores.
		FString Name = Key && Key->Value.Len() == 1 ? Key->Value : FString();
		return Name == TEXT(" ") ? FString(TEXT("Space")) : Name;
	}

	// Grip kinds: the hand's notification (pressed or released set) and handle; the subscription is
	// replaced on true and dropped on false.
	template <typename TEvent>
	void EnableGrip(TEvent& Event, bool bEnable, FVornicControllerEvent AVornicViewerGameState::*Left, FVornicControllerEvent AVornicViewerGameState::*Right,
		FVornicControllerEvent AVornicViewerGameState::*Any, void (TEvent::*Handler)(AVornicController*))
	{
		// Notification and Handle are set together in each branch, so the null check on
		// Notification below covers both.
		FVornicControllerEvent AVornicViewerGameState::*Notification = nullptr;
		FDelegateHandle* Handle = nullptr;
		if (Event.HandOption.Equals(TEXT("Left"), ESearchCase::IgnoreCase))
		{
			Notification = Left;
			Handle = &Event.LeftGripHandle;
		}
		else if (Event.HandOption.Equals(TEXT("Right"), ESearchCase::IgnoreCase))
		{
			Notification = Right;
			Handle = &Event.RightGripHandle;
		}
		else if (Event.HandOption.Equals(TEXT("Both"), ESearchCase::IgnoreCase))
		{
			// "Both" uses one notification of its own instead of subscribing to the left and right
			// ones, so there is a single handle to manage.
			Notification = Any;
			Handle = &Event.AnyGripHandle;
		}
		AVornicViewerGameState* State = Event.GameState;
		if (!Notification || !IsValid(State))
		{
			return;
		}
		// The old subscription goes first in either direction, so enabling twice still leaves one
		// binding.
		if (Handle->IsValid())
		{
			(State->*Notification).Remove(*Handle);
			// Cleared so that a second disable finds nothing to remove.
			Handle->Reset();
		}
		if (bEnable)
		{
			*Handle = (State->*Notification).AddUObject(&Event, Handler);
		}
	}

	template <typename TEvent>
	void EnableKey(TEvent& Event, bool bEnable, FVornicKeyEvent& Notification, void (TEvent::*Handler)(const FString&, AVornicController*))
	{
		// No usable key was read, so there is nothing to listen for.
		if (Event.KeyName.IsEmpty())
		{
			return;
		}
		// The same replace-or-drop order as for grips, which keeps repeated enabling from firing a
		// key twice.
		if (Event.KeyHandle.IsValid())
		{
			Notification.Remove(Event.KeyHandle);
			Event.KeyHandle.Reset();
		}
		if (bEnable)
		{
			// The notification is shared by the whole class and not tied to one user; the handler
			// learns the user from its argument.
			Event.KeyHandle = Notification.AddUObject(&Event, Handler);
		}
	}

	void OnKey(UVornicDynamicEvent& Event, const FString& KeyName, const FString& Reported, AVornicController* User)
	{
		// Case is ignored, so a key set as "a" also matches a reported "A". The run then carries
		// "A", the text as reported and not as configured.
		if (Reported.Len() == KeyName.Len() && Reported.Equals(KeyName, ESearchCase::IgnoreCase))
		{
			Event.TriggerWithValues({MakeDynamicData<FStringData>(Reported), MakeDynamicData<FPlayerControllerData>(User)});
		}
	}
}

// User joined ---------------------------------------------------------------------------------------

void UVornicDynamicEventUserJoined::StaticPass()
{
	// This kind reads no inputs, so the shared start of the pass is all it needs.
	if (!BeginStaticPass())
	{
		return;
	}
}

void UVornicDynamicEventUserJoined::Enable(bool bEnable)
{
	const UWorld* World = GetWorld();
	// The game mode exists on the authority only; elsewhere the node never fires.
	AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	if (!IsValid(GameMode))
	{
		return;
	}
	// Clears an earlier binding by object, so no handle is stored; with bEnable false this is the
	// whole job.
	GameMode->OnUserJoinedScene.RemoveAll(this);
	if (bEnable)
	{
		GameMode->OnUserJoinedScene.AddUObject(this, &UVornicDynamicEventUserJoined::OnUserLateJoined);
	}
}

void UVornicDynamicEventUserJoined::OnUserLateJoined(AVornicController* Controller)
{
	// A controller that is null or being destroyed starts no run.
	if (IsValid(Controller))
	{
		FireWithUser(*this, Controller);
	}
}

// Grips ---------------------------------------------------------------------------------------------

void UVornicDynamicEventGripPressed::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicEventGripPressed::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	// Kept for Enable, which picks the notification from this text.
	HandOption = ReadHandOption(*this);
}

void UVornicDynamicEventGripPressed::Enable(bool bEnable)
{
	// The order matters: left, right, then the one used for "Both". All three share a type, so a
	// swap would compile and listen to the wrong hand.
	EnableGrip(*this, bEnable, &AVornicViewerGameState::LeftGripPressed, &AVornicViewerGameState::RightGripPressed, &AVornicViewerGameState::GripPressed,
		&UVornicDynamicEventGripPressed::OnGripPressed);
}

void UVornicDynamicEventGripPressed::OnGripPressed(AVornicController* InUser)
{
	FireWithUser(*this, InUser);
}

void UVornicDynamicEventGripReleased::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicEventGripReleased::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	HandOption = ReadHandOption(*this);
}

void UVornicDynamicEventGripReleased::Enable(bool bEnable)
{
	// Same order as for the pressed kind, but with the released set.
	EnableGrip(*this, bEnable, &AVornicViewerGameState::LeftGripReleased, &AVornicViewerGameState::RightGripReleased, &AVornicViewerGameState::GripReleased,
		&UVornicDynamicEventGripReleased::OnGripReleased);
}

void UVornicDynamicEventGripReleased::OnGripReleased(AVornicController* InUser)
{
	FireWithUser(*this, InUser);
}

// Keys ----------------------------------------------------------------------------------------------

void UVornicDynamicEventOnKeyPressed::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	// Used twice later: Enable subscribes only if it is not empty, and the handler compares each
	// reported key with it.
	KeyName = ReadKeyName(*this);
}

void UVornicDynamicEventOnKeyPressed::Enable(bool bEnable)
{
	EnableKey(*this, bEnable, AVornicController::OnKeyPressed, &UVornicDynamicEventOnKeyPressed::OnKeyPressed);
}

void UVornicDynamicEventOnKeyPressed::OnKeyPressed(const FString& InKeyName, AVornicController* User)
{
	// The subscription delivers every key reported, so the filtering happens here on each notice.
	OnKey(*this, KeyName, InKeyName, User);
}

void UVornicDynamicEventOnKeyReleased::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	KeyName = ReadKeyName(*this);
}

void UVornicDynamicEventOnKeyReleased::Enable(bool bEnable)
{
	// Listens to the release notification only, so a press does not start this kind.
	EnableKey(*this, bEnable, AVornicController::OnKeyReleased, &UVornicDynamicEventOnKeyReleased::OnKeyReleased);
}

void UVornicDynamicEventOnKeyReleased::OnKeyReleased(const FString& InKeyName, AVornicController* User)
{
	// With a space on input 1, KeyName is "Space", so only a release reported under that name
	// fires.
	OnKey(*this, KeyName, InKeyName, User);
}
