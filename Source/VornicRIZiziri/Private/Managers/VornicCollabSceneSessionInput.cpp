// The users' inputs in the room: the local input of a frame (numbered, marked when it ran scene logic)
// and its tap, key and grip events; the host's ordering of the peers' inputs; and applying a peer's
// tap, key, grip and hover here for that peer's stand-in.
#include "Managers/VornicCollabSceneSession.h"

#include "Actions/VornicActionComponent.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsHover.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySpace.h"
#include "Collab/VornicCollabPeerController.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// A numeric "ran" of 0: the input ran nothing where it was made.
	bool RanNothing(const FJsonObject& Ev)
	{
		double Ran = 1.0;
		return Ev.TryGetNumberField(TEXT("ran"), Ran) && Ran == 0.0;
	}

	// Engine centimetres to the web peers' metres, four decimals.
	TArray<TSharedPtr<FJsonValue>> ToWire(const FVector& P)
	{
		const FVector W = VornicRelaySpace::ToBabylon(P);
		return VornicRelaySpace::Numbers({W.X, W.Y, W.Z});
	}

	// A wire point back in engine space; unset unless it is exactly three finite numbers.
	TOptional<FVector> FromWire(const FJsonObject& Ev, const TCHAR* Field)
	{
		const TArray<TSharedPtr<FJsonValue>>* Point = nullptr;
		const TOptional<TArray<double>> V = VornicRelaySpace::ReadNumbers(Ev, Field, 3);
		if (!V || !Ev.TryGetArrayField(Field, Point) || Point->Num() != 3)
		{
			return TOptional<FVector>();
		}
		return VornicRelaySpace::ToUE((*V)[0], (*V)[1], (*V)[2]);
	}

	int32 ReadWhole(const FJsonObject& Ev, const TCHAR* Field, int32 Default)
	{
		double Value = 0.0;
		if (!Ev.TryGetNumberField(Field, Value) || !FMath::IsFinite(Value))
		{
			return Default;
		}
		return static_cast<int32>(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32)));
	}
}

// The local input ------------------------------------------------------------------------------------

bool UVornicCollabSceneSession::HasCurrentLocalInput() const
{
	return InputScope.bOpen && InputScope.Peer == MyPeerId && InputScope.Frame == GFrameCounter.load();
}

void UVornicCollabSceneSession::OpenLocalInput()
{
	++NumLocalInputs;
	if (HasCurrentLocalInput())
	{
		return;
	}
	++NextInputNumber;
	InputScope = FInputScope{MyPeerId, NextInputNumber, false, GFrameCounter.load(), true};
}

void UVornicCollabSceneSession::NoteInputRan(const UObject* Context)
{
	UVornicCollabSceneSession* Session = GetActive(Context);
	if (!Session)
	{
		return;
	}
	++Session->InputsRan;
	FInputScope& Scope = Session->InputScope;
	if (!Scope.bOpen)
	{
		return;
	}
	if (Scope.Peer != Session->MyPeerId)
	{
		Scope.bRan = true;
	}
	else if (Scope.Frame == GFrameCounter.load())
	{
		Scope.bRan = true;
		Session->RanInputs.Add(Scope.Number);
	}
}

void UVornicCollabSceneSession::StampLocalInput(FJsonObject& Ev)
{
	if (HasCurrentLocalInput())
	{
		Ev.SetNumberField(TEXT("ran"), InputScope.bRan ? 1 : 0);
		Ev.SetNumberField(TEXT("n"), InputScope.Number);
	}
	else
	{
		Ev.SetNumberField(TEXT("ran"), 0);
	}
	InputScope.bOpen = false;
}

void UVornicCollabSceneSession::SendLocalInputAtFrameEnd(const FString& Kind, const TSharedRef<FJsonObject>& Ev)
{
	if (HasCurrentLocalInput())
	{
		Ev->SetNumberField(TEXT("n"), InputScope.Number);
		StampTickGeneration(Kind, *Ev);
		const UVornicRoomClock* Clock = GetRoomClock();
		LocalInputEvs.Add(FPendingInputEv{Kind, Ev, InputScope.Number, Clock ? Clock->TickGen : 0});
		return;
	}
	StampLocalInput(*Ev);
	SendEv(Kind, Ev);
}

void UVornicCollabSceneSession::SendPendingInputEvs(TArray<FPendingInputEv>&& Pending, bool bMarkRan)
{
	TGuardValue<bool> Flushing(bFlushingInputEvs, true);
	for (FPendingInputEv& Entry : Pending)
	{
		if (bMarkRan)
		{
			Entry.Ev->SetNumberField(TEXT("ran"), RanInputs.Contains(Entry.Input) ? 1 : 0);
		}
		// Reported to the room clock under the tick the input was made in, not the tick it leaves in.
		TGuardValue<TOptional<uint64>> Tick(InputTickOverride, TOptional<uint64>(Entry.TickGeneration));
		SendEv(Entry.Kind, Entry.Ev);
	}
}

void UVornicCollabSceneSession::FlushLocalInputEvs()
{
	TArray<FPendingInputEv> Pending = MoveTemp(LocalInputEvs);
	LocalInputEvs.Reset();
	SendPendingInputEvs(MoveTemp(Pending), true);
	RanInputs.Reset();
	ReleaseHeldBehindOwnInput();
}

void UVornicCollabSceneSession::ReleaseHeldBehindOwnInput()
{
	TArray<FPendingInputEv> Held = MoveTemp(HeldBehindOwnInput);
	HeldBehindOwnInput.Reset();
	SendPendingInputEvs(MoveTemp(Held), false);
}

void UVornicCollabSceneSession::EndLocalInputActions(const UObject* Context)
{
	UVornicCollabSceneSession* Session = GetActive(Context);
	if (!Session)
	{
		return;
	}
	Session->FlushLocalInputEvs();
	if (Session->InputScope.bOpen && Session->InputScope.Peer == Session->MyPeerId)
	{
		Session->InputScope.bOpen = false;
	}
}

void UVornicCollabSceneSession::NotifyTap(AVornicTransformNode* Node, const TArray<FString>& Chain, const TOptional<FVector>& Location)
{
	Report(TEXT("tap"), Node, Location.IsSet());
	// The roll this tap drew goes with it, whether or not it can be sent.
	const TOptional<float> Roll = OutgoingTapRoll;
	OutgoingTapRoll.Reset();
	const FString Guid = NodeGuid(Node);
	if (!IsRoomLinkUp() || !IsValid(Node) || RemoteApplyDepth > 0 || Guid.IsEmpty())
	{
		InputScope.bOpen = false;
		ReleaseHeldBehindOwnInput();
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Guid);
	TArray<TSharedPtr<FJsonValue>> ChainValues;
	for (const FString& Link : Chain)
	{
		ChainValues.Add(MakeShared<FJsonValueString>(Link));
	}
	Ev->SetArrayField(TEXT("chain"), ChainValues);
	if (Roll.IsSet())
	{
		Ev->SetNumberField(TEXT("r"), Roll.GetValue());
	}
	if (Location.IsSet())
	{
		Ev->SetArrayField(TEXT("p"), ToWire(*Location));
	}
	else
	{
		Ev->SetField(TEXT("p"), MakeShared<FJsonValueNull>());
	}
	// A tap always counts as having run logic; it leaves at once.
	if (InputScope.bOpen)
	{
		InputScope.bRan = true;
	}
	StampLocalInput(*Ev);
	SendEv(TEXT("tap"), Ev);
	ReleaseHeldBehindOwnInput();
}

void UVornicCollabSceneSession::NotifyKey(const FString& Key, bool bOn)
{
	if (!IsRoomLinkUp() || RemoteApplyDepth > 0 || Key.IsEmpty())
	{
		InputScope.bOpen = false;
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("key"), Key.Len() == 1 ? Key.ToLower() : Key);
	Ev->SetBoolField(TEXT("on"), bOn);
	SendLocalInputAtFrameEnd(TEXT("key"), Ev);
}

void UVornicCollabSceneSession::NotifyGrip(bool bLeftHand, bool bOn)
{
	if (!IsRoomLinkUp() || RemoteApplyDepth > 0)
	{
		InputScope.bOpen = false;
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("hand"), bLeftHand ? TEXT("left") : TEXT("right"));
	Ev->SetBoolField(TEXT("on"), bOn);
	Ev->SetField(TEXT("chain"), MakeShared<FJsonValueNull>());
	SendLocalInputAtFrameEnd(TEXT("grip"), Ev);
}

bool UVornicCollabSceneSession::ShareHover(AVornicTransformNode* Node, AVornicController* Controller, bool bOn)
{
	if (!bActive)
	{
		return true;
	}
	// A user the room does not let interact raises no hover, here or anywhere.
	if (IsValid(Controller) && !Controller->GetEnableInteract())
	{
		return false;
	}
	if (bShareInteractions && IsValid(Node))
	{
		Note(bOn ? TEXT("hoveron") : TEXT("hoveroff"), UVornicRoomClock::Key(Node->GetEntityGuid()), Node, bOn);
	}
	const FString Guid = NodeGuid(Node);
	if (!Guid.IsEmpty())
	{
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("g"), Guid);
		Ev->SetNumberField(TEXT("on"), bOn ? 1 : 0);
		SendEv(TEXT("hover"), Ev);
	}
	return true;
}

// Ordering and applying the peers' inputs --------------------------------------------------------------

bool UVornicCollabSceneSession::OrderInput(const FString& Kind, const TSharedRef<FJsonObject>& Ev, int32 From)
{
	(void)Kind;
	UVornicRoomClock* Clock = GetRoomClock();
	if (!Clock || bInRoomOrder)
	{
		return true;
	}
	if (bIsRoomHost)
	{
		if (From == -1 || Clock->Mode != UVornicRoomClock::Host || RanNothing(*Ev))
		{
			return true;
		}
		// The room gets the input in the host's next clock frame; the host applies it now.
		const TSharedRef<FJsonObject> Copy = MakeShared<FJsonObject>();
		for (const TPair<FString, TSharedPtr<FJsonValue>>& Field : Ev->Values)
		{
			if (!Field.Key.Equals(TEXT("from"), ESearchCase::IgnoreCase) && !Field.Key.Equals(TEXT("t"), ESearchCase::IgnoreCase)
				&& !Field.Key.Equals(TEXT("seq"), ESearchCase::IgnoreCase))
			{
				Copy->SetField(Field.Key, Field.Value);
			}
		}
		Copy->SetNumberField(TEXT("f"), From);
		Clock->Input(Copy);
		return true;
	}
	if (bPinInputs && Clock->Mode == UVornicRoomClock::Follower)
	{
		if (From != HostPeerId)
		{
			// Another follower's input comes again inside the host's frame.
			return false;
		}
		double Tg = 0.0;
		if (!Ev->TryGetNumberField(TEXT("tg"), Tg) || !FMath::IsFinite(Tg))
		{
			return true;
		}
		const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
		Clock->ReceiveInOrder(
			[Weak, Ev] {
				if (UVornicCollabSceneSession* Self = Weak.Get())
				{
					TGuardValue<bool> InOrder(Self->bInRoomOrder, true);
					Self->HandleEv(Ev);
				}
			},
			static_cast<int64>(FMath::Clamp(Tg, -9.0e15, 9.0e15)));
		return false;
	}
	return true;
}

bool UVornicCollabSceneSession::OpenRemoteInput(const TSharedRef<FJsonObject>& Ev)
{
	if (RanNothing(*Ev))
	{
		return false;
	}
	InputScope = FInputScope{VornicRelayKinds::SenderOf(*Ev), ReadWhole(*Ev, TEXT("n"), 0), false, 0, true};
	return true;
}

AVornicTransformNode* UVornicCollabSceneSession::FindNode(const FString& Guid) const
{
	if (Guid.IsEmpty())
	{
		return nullptr;
	}
	// A text that is normal already is used as it is, without a copy (this runs on every row).
	const FString Normalised = VornicCollab::IsNormalGuidText(Guid) ? FString() : VornicCollab::NormGuid(Guid);
	const FString& Normal = Normalised.IsEmpty() ? Guid : Normalised;
	// Nodes made at run time (catalog models, copies) are known by their registered room GUID.
	if (const TWeakObjectPtr<AVornicTransformNode>* Made = RuntimeNodes.IsEmpty() ? nullptr : RuntimeNodes.Find(Normal))
	{
		AVornicTransformNode* Node = Made->Get();
		return IsValid(Node) && !Node->IsActorBeingDestroyed() ? Node : nullptr;
	}
	FGuid Parsed;
	if (!FGuid::Parse(Normal, Parsed))
	{
		return nullptr;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	AVornicTransformNode* Node = Data ? Data->GetUObjectEntity<AVornicTransformNode>(FVornicGUID(UVornicData::MainPackageID, Parsed)) : nullptr;
	return IsValid(Node) ? Node : nullptr;
}

void UVornicCollabSceneSession::ApplyTap(const TSharedRef<FJsonObject>& Ev, AVornicController* User)
{
	if (!OpenRemoteInput(Ev))
	{
		return;
	}
	// The scope closes, and the tap's roll goes, however the tap ends.
	struct FCloseScope
	{
		FInputScope& Scope;
		TOptional<float>& Roll;
		~FCloseScope()
		{
			Scope.bOpen = false;
			Roll.Reset();
		}
	} Close{InputScope, IncomingTapRoll};
	// The innermost node of the chain known here wins: a tap on a node this machine lacks lands on
	// its nearest known ancestor.
	AVornicTransformNode* Node = nullptr;
	const TArray<TSharedPtr<FJsonValue>>* Chain = nullptr;
	if (Ev->TryGetArrayField(TEXT("chain"), Chain) && Chain)
	{
		for (const TSharedPtr<FJsonValue>& Link : *Chain)
		{
			FString Text;
			if (Link.IsValid() && Link->TryGetString(Text) && (Node = FindNode(Text)) != nullptr)
			{
				break;
			}
		}
	}
	if (!Node)
	{
		Node = FindNode(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	}
	const AVornicCollabPeerController* Peer = Cast<AVornicCollabPeerController>(User);
	AVornicCollabPeerAvatar* Avatar = Peer ? Cast<AVornicCollabPeerAvatar>(Peer->GetPawn()) : nullptr;
	if (!Node || !IsValid(Avatar))
	{
		return;
	}
	FInteractionPropagationParamaters Params;
	Params.GrabComponent = Avatar->GetRootComponent();
	Params.InteractionID = -2;
	if (const TOptional<FVector> Hit = FromWire(*Ev, TEXT("p")))
	{
		Params.HitResult = FHitResult(Node, nullptr, *Hit, FVector::UpVector);
	}
	// Random picks in the replay take the roll the sender drew.
	IncomingTapRoll.Reset();
	double Roll = 0.0;
	if (const TSharedPtr<FJsonValue> Field = Ev->TryGetField(TEXT("r")); Field.IsValid() && Field->Type == EJson::Number && Field->TryGetNumber(Roll)
		&& FMath::IsFinite(Roll))
	{
		IncomingTapRoll = static_cast<float>(FMath::Clamp(Roll, 0.0, 0.9999));
	}
	// The peer's tap runs the node's actions here as a whole press and release.
	Node->PropagateBeginInteraction(Params, TriggerChannel::Channel1);
	if (IsValid(Node))
	{
		Node->PropagateEndInteraction(Params, TriggerChannel::Channel1);
	}
}

FString UVornicCollabSceneSession::WebKeyToUE(const FString& Key)
{
	if (Key.Len() != 1)
	{
		return FString();
	}
	const TCHAR C = Key[0];
	if (C >= TEXT('a') && C <= TEXT('z'))
	{
		return FString::Chr(static_cast<TCHAR>(C - TEXT('a') + TEXT('A')));
	}
	if (FChar::IsAlpha(C) || FChar::IsDigit(C))
	{
		return Key;
	}
	if (C == TEXT('`') || C == TEXT('~'))
	{
		return TEXT("`");
	}
	// A shifted digit key is reported as its digit.
	static const FString Shifted = TEXT(")!@#$%^&*(");
	int32 Index = INDEX_NONE;
	if (Shifted.FindChar(C, Index))
	{
		return FString::FromInt(Index);
	}
	return FString();
}

void UVornicCollabSceneSession::ApplyKey(const TSharedRef<FJsonObject>& Ev, AVornicController* User)
{
	if (!OpenRemoteInput(Ev))
	{
		return;
	}
	const FString Name = WebKeyToUE(VornicCollab::JsonString(Ev, TEXT("key"), FString()));
	if (IsValid(User) && !Name.IsEmpty())
	{
		(VornicCollab::JsonBool(Ev, TEXT("on"), false) ? AVornicController::OnKeyPressed : AVornicController::OnKeyReleased).Broadcast(Name, User);
	}
	InputScope.bOpen = false;
}

void UVornicCollabSceneSession::ApplyGrip(const TSharedRef<FJsonObject>& Ev, AVornicController* User)
{
	if (!OpenRemoteInput(Ev))
	{
		return;
	}
	AVornicViewerGameState* State = FindGameState();
	if (IsValid(State) && IsValid(User))
	{
		const bool bLeftHand = VornicCollab::JsonString(Ev, TEXT("hand"), FString()).Equals(TEXT("left"), ESearchCase::IgnoreCase);
		if (VornicCollab::JsonBool(Ev, TEXT("on"), false))
		{
			(bLeftHand ? State->LeftGripPressed : State->RightGripPressed).Broadcast(User);
			State->GripPressed.Broadcast(User);
		}
		else
		{
			(bLeftHand ? State->LeftGripReleased : State->RightGripReleased).Broadcast(User);
			State->GripReleased.Broadcast(User);
		}
	}
	InputScope.bOpen = false;
}

void UVornicCollabSceneSession::ApplyHover(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	// While the room lets only its host interact, a guest's hover is not raised here either.
	const bool bFromHost = !bIsRoomHost && From != -1 && From == HostPeerId;
	if (!bPermInteract && !bFromHost)
	{
		return;
	}
	FJsonObject Message;
	Message.SetStringField(TEXT("t"), TEXT("hover"));
	FString Guid;
	if (Ev->TryGetStringField(TEXT("g"), Guid))
	{
		Message.SetStringField(TEXT("g"), VornicCollab::NormGuid(Guid));
	}
	// A hover without "on" is the end of one.
	const double On = VornicCollab::JsonNumber(Ev, TEXT("on"), 0.0);
	Message.SetNumberField(TEXT("on"), FMath::IsFinite(On) ? On : 0.0);
	VornicSharedHover::Apply(this, Message, From);
}
