/*
 * Turns incoming text (custom events, script errors, socket messages and QR codes) into dynamic
 * event runs whose output values are strings. Enable attaches a handler to the source or detaches
 * it, and the handlers lead to FireText. Socket messages go through FireThroughClock and can also
 * arrive through a replay source; the other kinds fire directly. The custom event needs its static
 * pass before Enable, since the name it binds under is read there.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsMessage.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Texts become outputs in the order given. The array is taken by value so that its strings can
	// be moved out.
	void FireText(UVornicDynamicEvent& Event, TArray<FString> Texts)
	{
		TArray<FVornicDynamicDataPtr> Values;
		for (FString& Text : Texts)
		{
			Values.Add(MakeDynamicData<FStringData>(MoveTemp(Text)));
		}
		Event.TriggerWithValues(MoveTemp(Values));
	}
}

// Custom event triggered ----------------------------------------------------------------------------

void UVornicDynamicEventCustomEventTriggered::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	// Index 1 is read only when at least two ports exist; otherwise, or if the value is not a
	// string, EventName stays as it was.
	if (const FStringData* Name = InputPorts.Num() >= 2 ? DynamicDataAs<FStringData>(GetInputPortStaticData(1), EDynamicPortDataType::eString) : nullptr)
	{
		EventName = Name->Value;
	}
}

void UVornicDynamicEventCustomEventTriggered::Enable(bool bEnable)
{
	// Without a name there is nothing to listen for, and no entry is requested from the manager.
	if (EventName.IsEmpty() || !IsValid(EventManager))
	{
		return;
	}
	FVornicDynamicCustomEvent& Entry = EventManager->GetOrCreateDynamicCustomEvent(EventName);
	if (bEnable)
	{
		Entry.AddUObject(this, &UVornicDynamicEventCustomEventTriggered::OnCustomEventTriggered);
	}
	else
	{
		Entry.RemoveAll(this);
	}
}

void UVornicDynamicEventCustomEventTriggered::OnCustomEventTriggered(const FString& Payload)
{
	FireText(*this, {EventName, Payload});
}

// Script error --------------------------------------------------------------------------------------

void UVornicDynamicEventError::Enable(bool bEnable)
{
	if (!VornicIsLive(EventManager))
	{
		return;
	}
	if (bEnable)
	{
		// The lambda adapts the const reference to OnErrorEvent's by-value parameter; its handle
		// is kept for the removal below.
		ErrorHandle = EventManager->OnScriptError.AddWeakLambda(this, [this](const FString& Error) { OnErrorEvent(Error); });
	}
	else if (ErrorHandle.IsValid())
	{
		EventManager->OnScriptError.Remove(ErrorHandle);
	}
}

void UVornicDynamicEventError::OnErrorEvent(FString Error)
{
	FireText(*this, {MoveTemp(Error)});
}

// Socket message ------------------------------------------------------------------------------------

void UVornicDynamicEventOnSocketMessage::FinalizeLoad()
{
	Super::FinalizeLoad();
	const TWeakObjectPtr<UVornicDynamicEventOnSocketMessage> Weak(this);
	RegisterReplaySource([Weak](const TArray<TSharedPtr<FJsonValue>>& Args) {
		// A missing or null first argument still fires, with an empty message.
		FString Message;
		if (Args.Num() > 0 && Args[0])
		{
			Args[0]->TryGetString(Message);
		}
		if (UVornicDynamicEventOnSocketMessage* Live = Weak.Get())
		{
			Live->TriggerMessage(Message);
		}
	});
}

void UVornicDynamicEventOnSocketMessage::Enable(bool bEnable)
{
	// A follower never listens to the sockets itself: it replays the host's firings.
	if (GetClockMode() == UVornicRoomClock::Follower || !IsValid(GameState))
	{
		return;
	}
	if (bEnable)
	{
		GameState->OnSocketMessageRecieved.AddUniqueDynamic(this, &UVornicDynamicEventOnSocketMessage::OnSocketMessageReceived);
	}
	else
	{
		GameState->OnSocketMessageRecieved.RemoveDynamic(this, &UVornicDynamicEventOnSocketMessage::OnSocketMessageReceived);
	}
}

void UVornicDynamicEventOnSocketMessage::OnSocketMessageReceived(FString Message)
{
	const TWeakObjectPtr<UVornicDynamicEventOnSocketMessage> Weak(this);
	// The text goes into the payload, where the replay source reads it as Args[0], and is also
	// copied into the action, which may run after this call has returned.
	FireThroughClock({MakeShared<FJsonValueString>(Message)},
		[Weak, Message] {
			if (UVornicDynamicEventOnSocketMessage* Live = Weak.Get())
			{
				Live->TriggerMessage(Message);
			}
		},
		[Weak] {
			const UVornicDynamicEventOnSocketMessage* Live = Weak.Get();
			return Live && Live->bLastEnabled;
		});
}

void UVornicDynamicEventOnSocketMessage::TriggerMessage(const FString& Message)
{
	FireText(*this, {Message});
}

// QR code -------------------------------------------------------------------------------------------

void UVornicDynamicEventOnQRCodeMsg::Enable(bool bEnable)
{
	const UWorld* World = GetWorld();
	AVornicController* Player = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	if (!VornicIsLive(Player))
	{
		return;
	}
	if (bEnable)
	{
		// Binds to the local player's controller as it is now; with no live controller, nothing is
		// bound.
		Player->QRCodeDetectedEvent.AddUniqueDynamic(this, &UVornicDynamicEventOnQRCodeMsg::OnQRCodeDetected);
	}
	else
	{
		Player->QRCodeDetectedEvent.RemoveDynamic(this, &UVornicDynamicEventOnQRCodeMsg::OnQRCodeDetected);
	}
}

void UVornicDynamicEventOnQRCodeMsg::OnQRCodeDetected(const FString& Message, const FTransform& /*NewTrans*/)
{
	FireText(*this, {Message});
}
