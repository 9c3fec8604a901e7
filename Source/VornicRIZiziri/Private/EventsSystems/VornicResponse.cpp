/*
 * Carries out the actions of the scene logic: showing, moving, reparenting, sounds, variables,
 * scripts, delays and so on. Responses that refer to other objects store guids and resolve them in
 * Setup, so Setup has to run before PerformResponse or Clients_PerformResponse can reach anything.
 * Steps that change or read variables are put off through the room clock, and several kinds call
 * Finish when their work is done. Clone makes a copy for a template instance, recording its guid
 * in the context and mapping the guids it refers to; the copy needs its own Setup.
 */
#include "EventsSystems/VornicResponse.h"

#include "Actions/VornicActionComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SceneComponent.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicLogicContext.h"
#include "EventsSystems/VornicRoomClock.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"
#include "GameFramework/PlayerController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicVRPackageManager.h"
#include "Materials/VornicVideoMaterial.h"
#include "Misc/Paths.h"
#include "EventsSystems/Dynamic/VornicDynamicResponse.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "Tools/VornicDirectionArrowActor.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "System/VornicViewerGameMode.h"
#include "TimerManager.h"

// Set only while PerformResponse is inside its SetVisibility call and put back afterwards; null
// when the show reveals nothing in a reveal zone.
AVornicTransformNode* UVornicResponseShowHide::RevealingNode = nullptr;
// Goes with RevealingNode: 0 for no part in a reveal, 1 when this machine leads it, 2 when it
// follows the host's.
uint8 UVornicResponseShowHide::RevealingRole = 0;

namespace
{
	// Durations of 1e-8 s or less (the single-precision constant) mean "until stopped".
	constexpr double UntilStopped = double(1e-8f);

	// A media action on a 3D sound node or a video material: pausing stops, any action other than
	// play, pause, seek and play-for-a-duration toggles.
	template <typename T>
	void RunMediaAction(T* Target, EMediaActionType Action, double Time)
	{
		if (!Target)
		{
			return;
		}
		// Time is read only by seek and play-for-a-duration; the other actions ignore it.
		switch (Action)
		{
		case EMediaActionType::ePlay:
			Target->Play();
			break;
		case EMediaActionType::ePause:
			Target->Stop();
			break;
		case EMediaActionType::eSeek:
			Target->Seek(Time);
			break;
		case EMediaActionType::ePlayDuration:
			Target->PlayDuration(Time);
			break;
		default:
			Target->ToggleState();
			break;
		}
	}

	// Only the package part of the key is used. The result is null when the game state or its data
	// is absent, so callers test it before looking anything up.
	UVornicPackage* PackageOf(const UObject* Object, const FVornicGUID& Key)
	{
		const AVornicViewerGameState* GameState = VornicLogic::GameStateOf(Object);
		const UVornicData* Data = GameState ? GameState->VornicDataInstance : nullptr;
		return IsValid(Data) ? Data->GetPackage(Key.PackageID) : nullptr;
	}
}

// Base ----------------------------------------------------------------------------------------------

void UVornicResponse::BeginDestroy()
{
	// Listeners are let go before the base class begins destruction, so none stays bound to a
	// dying response.
	OnResponseFinished.Clear();
	Super::BeginDestroy();
}

// Gives the copy a fresh guid and records it under the original's, so that references to the
// original can be mapped later. Nothing else is copied: each Clone has to carry over its own
// settings, and what it leaves out keeps the class default.
template <typename T>
T* UVornicResponse::NewClone(FVornicTemplateDublicationContext& Context) const
{
	T* Copy = NewObject<T>(VornicLogic::CloneOuter(this));
	Copy->ResponseGUID = FVornicGUID::Generate(0);
	Context.GuidMap.Add(ResponseGUID, Copy->ResponseGUID);
	return Copy;
}

AVornicEventManager* UVornicResponse::GetEventManager() const
{
	return VornicLogic::EventManagerOf(this);
}

template <typename T>
T* UVornicResponse::ResolveNode(const FVornicGUID& Key) const
{
	return VornicLogic::ResolveEntity<T>(this, Key);
}

UEventsVariable* UVornicResponse::ResolveVariable(const FVornicGUID& Key) const
{
	const AVornicEventManager* Events = GetEventManager();
	return Events ? Events->GetVariableByGUID(Key) : nullptr;
}

AVornicAnimationSequence* UVornicResponse::ResolveSequence(const FVornicGUID& Key) const
{
	const UVornicPackage* Package = PackageOf(this, Key);
	return Package ? Package->FindSequences(Key) : nullptr;
}

// The step does not run inside this call. It is bound to the response, wrapped by KeepChainPeer
// and then by Carry, and handed to NextTick, so code that runs straight after PerformResponse
// still sees the old variable values.
void UVornicResponse::RunNextTick(void (UVornicResponse::*Step)())
{
	TDelegate<void()> Delegate = TDelegate<void()>::CreateUObject(this, Step);
	Delegate = UVornicRoomClock::Carry(this, UVornicRoomClock::KeepChainPeer(this, MoveTemp(Delegate)));
	UVornicRoomClock::NextTick(this, MoveTemp(Delegate));
}

// Names this response to the room clock, which gets the key with each delay and each position
// read. It comes from the guid, so a clone has a key of its own.
FString UVornicResponse::RoomKey() const
{
	return VornicLogic::KeyText(ResponseGUID);
}

// The node is looked up once here and then held weakly. Changing NodeGUID later has no effect
// until Setup runs again, and a subclass that overrides Setup has to call this one or resolve Node
// itself.
void UVornicNodeResponse::Setup()
{
	Node = ResolveNode(NodeGUID);
}

// Stricter than Node.Get(): an actor whose destruction has begun can still be reached through the
// weak pointer, and is refused here.
AVornicTransformNode* UVornicNodeResponse::LiveNode() const
{
	AVornicTransformNode* Live = Node.Get();
	return Live && !Live->IsActorBeingDestroyed() ? Live : nullptr;
}

// Maps NodeGUID through the context, so the copy acts on the instance's node where the context has
// a replacement for it.
template <typename T>
T* UVornicNodeResponse::CloneNode(FVornicTemplateDublicationContext& Context) const
{
	T* Copy = NewClone<T>(Context);
	Copy->NodeGUID = Context.ReplaceGUID(NodeGUID);
	return Copy;
}

// Visibility, glow and pointer ------------------------------------------------------------------------

void UVornicResponseShowHide::PerformResponse()
{
	AVornicTransformNode* Target = LiveNode();
	if (!Target)
	{
		return;
	}
	const FString NodeKey = VornicLogic::KeyText(Target->GetEntityGuid());
	UVornicRoomClock* Clock = UVornicRoomClock::Get(this);
	AVornicTransformNode* Revealing = nullptr;
	uint8 Role = 0;
	// Only a show, and only on a node the clock knows as a reveal zone, can take part in a reveal;
	// hiding skips all of this and keeps Role at 0.
	if (bShow && Clock && Clock->IsRevealZone(NodeKey))
	{
		// A show reveals something when the node or one of its descendants is hidden.
		bool bReveals = !Target->IsVisible(false);
		for (AVornicTransformNode* Descendant : Target->GetDescendantNodes())
		{
			bReveals = bReveals || (IsValid(Descendant) && !Descendant->IsActorBeingDestroyed() && !Descendant->IsVisible(false));
		}
		if (bReveals)
		{
			Revealing = Target;
			// Solo play leads, and so does a host with a stretch open; a host without one keeps
			// role 0. A follower gets role 2 only if the host reveals, there are stretches to
			// follow and no replay is running.
			if (Clock->Mode == UVornicRoomClock::Solo || (Clock->Mode == UVornicRoomClock::Host && Clock->HostStretch.IsSet()))
			{
				Role = 1;
				Clock->BeginReveal(NodeKey);
			}
			else if (Clock->Mode != UVornicRoomClock::Host && Clock->bHostReveals && !Clock->FollowStretches.IsEmpty() && Clock->ReplayDepth == 0)
			{
				Role = 2;
			}
		}
	}
	// The earlier values are saved, not assumed to be null, so that a show performed from within
	// another show's SetVisibility hands the outer one its own node and role back.
	AVornicTransformNode* const SavedNode = RevealingNode;
	const uint8 SavedRole = RevealingRole;
	RevealingNode = Revealing;
	RevealingRole = Role;
	Target->SetVisibility(bShow, true);
	RevealingNode = SavedNode;
	RevealingRole = SavedRole;
	// The clock is told only after the visibility has changed. A follower passes the node on; a
	// host closes the innermost open reveal. HostStretch and its list are tested again because
	// SetVisibility ran in between, and Pop needs a list that is not empty.
	if (Role == 2)
	{
		Clock->FollowReveal(NodeKey);
	}
	else if (Role == 1 && Clock->HostStretch.IsSet() && !Clock->HostStretch->OpenReveals.IsEmpty())
	{
		Clock->HostStretch->OpenReveals.Pop();
	}
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("vis"), NodeKey);
}

UVornicResponse* UVornicResponseShowHide::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseShowHide* Copy = CloneNode<UVornicResponseShowHide>(Context);
	Copy->bShow = bShow;
	return Copy;
}

void UVornicResponseGlowObject::Clients_PerformResponse()
{
	AVornicTransformNode* Target = Node.Get();
	UWorld* World = GetWorld();
	if (!Target || !World)
	{
		return;
	}
	const FString NodeKey = VornicLogic::KeyText(Target->GetEntityGuid());
	Target->SetGlowing_Internal(true);
	Target->SetNodeHighlight(68, true, true);
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("cglow"), NodeKey);
	FTimerManager& Timers = World->GetTimerManager();
	// This is a reference to the node's own handle, so all glow responses on one node share one
	// timer. A 3 second glow performed 2 seconds into an earlier one replaces its timer and ends 3
	// seconds from now.
	FTimerHandle& Handle = Target->GetGlowTimerHandle();
	if (Duration > UntilStopped)
	{
		TDelegate<void()> Expiry = UVornicRoomClock::Bind(this, TDelegate<void()>::CreateUObject(this, &UVornicResponseGlowObject::OnTimerFinish));
		Timers.SetTimer(Handle, FTimerDelegate(MoveTemp(Expiry)), float(Duration), false);
		UVornicCollabSceneSession::NoteGlowTimer(this, NodeKey, Handle);
		return;
	}
	// A glow without a duration drops the expiry left by an earlier timed glow, which would
	// otherwise switch this one off.
	if (Timers.IsTimerActive(Handle))
	{
		Timers.ClearTimer(Handle);
	}
	Handle.Invalidate();
}

// The node is fetched again because it may have gone while the timer ran. The shared handle is
// invalidated, so the node no longer refers to a timer that has fired.
void UVornicResponseGlowObject::OnTimerFinish()
{
	if (AVornicTransformNode* Target = Node.Get())
	{
		Target->GetGlowTimerHandle().Invalidate();
		Target->SetGlowing_Internal(false);
		UVornicCollabSceneSession::ForwardTouch(this, TEXT("cglow"), VornicLogic::KeyText(Target->GetEntityGuid()));
	}
}

UVornicResponse* UVornicResponseGlowObject::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseGlowObject* Copy = CloneNode<UVornicResponseGlowObject>(Context);
	Copy->Duration = Duration;
	return Copy;
}

void UVornicResponseUnglowObject::Clients_PerformResponse()
{
	if (AVornicTransformNode* Target = Node.Get())
	{
		Target->SetGlowing_Internal(false);
		UVornicCollabSceneSession::ForwardTouch(this, TEXT("cglow"), VornicLogic::KeyText(Target->GetEntityGuid()));
	}
}

UVornicResponse* UVornicResponseUnglowObject::Clone(FVornicTemplateDublicationContext& Context) const
{
	return CloneNode<UVornicResponseUnglowObject>(Context);
}

void UVornicResponsePointToObject::Setup()
{
	UVornicNodeResponse::Setup();
	TargetNode = Node.Get();
}

void UVornicResponsePointToObject::PerformResponse()
{
	UWorld* World = GetWorld();
	// An unresolved node removes every user's arrow, and the timer still runs.
	for (AVornicController* User : UVornicDynamicResponse::GetAllUsers(World))
	{
		User->PointToNode(TargetNode);
	}
	// Performing again restarts the countdown, since the response reuses its own handle. With a
	// duration of 0 no timer is set and the arrows stay until something else removes them.
	if (World && Duration > UntilStopped)
	{
		World->GetTimerManager().SetTimer(TimerHandle, this, &UVornicResponsePointToObject::OnTimerFinish, float(Duration), false);
	}
}

void UVornicResponsePointToObject::OnTimerFinish()
{
	for (AVornicController* User : UVornicDynamicResponse::GetAllUsers(GetWorld()))
	{
		User->RemovePointToNode();
	}
}

UVornicResponse* UVornicResponsePointToObject::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponsePointToObject* Copy = CloneNode<UVornicResponsePointToObject>(Context);
	Copy->Duration = Duration;
	return Copy;
}

void UVornicResponseRemPointToObject::PerformResponse()
{
	for (AVornicController* User : UVornicDynamicResponse::GetAllUsers(GetWorld()))
	{
		User->RemovePointToNode();
	}
}

UVornicResponse* UVornicResponseRemPointToObject::Clone(FVornicTemplateDublicationContext& Context) const
{
	// NodeGUID is not carried over because PerformResponse works on the users and never reads the
	// node.
	return NewClone<UVornicResponseRemPointToObject>(Context);
}

// Set position ----------------------------------------------------------------------------------------

void UVornicResponseSetPosition::Setup()
{
	UVornicNodeResponse::Setup();
	XVariable = ResolveVariable(XVariableGUID);
	YVariable = ResolveVariable(YVariableGUID);
	ZVariable = ResolveVariable(ZVariableGUID);
	// Direction 0 writes the variables to the node and 1 reads the node into the variables. Only
	// writing moves it, so only then is it made movable.
	if (AVornicTransformNode* Target = Node.Get(); Target && Direction == 0)
	{
		Target->SetNodeMobility(EComponentMobility::Movable);
	}
}

// Gives the visual centre in engine units. For a node marked SimulatePhysics that is not itself a
// physics node, the first physics child stands in, if there is one. Without a node the result is
// the zero vector.
FVector UVornicResponseSetPosition::ReadCentre() const
{
	AVornicTransformNode* Target = Node.Get();
	if (!Target)
	{
		return FVector::ZeroVector;
	}
	if (Target->NodeHasAttribute(TEXT("SimulatePhysics")) && !Target->IsA<AVornic3DPhysicsNode>())
	{
		if (AVornicTransformNode* Child = Target->GetFirstPhysicsChild())
		{
			return Child->GetVisualCentre();
		}
	}
	return Target->GetVisualCentre();
}

// Returns the variables it wrote, which is what the room clock's Read expects of its callback. An
// axis without a variable is skipped, and a node that is gone gives an empty list.
TArray<UEventsVariable*> UVornicResponseSetPosition::ReadPosition()
{
	TArray<UEventsVariable*> Written;
	if (!LiveNode())
	{
		return Written;
	}
	const FVector Centre = ReadCentre();
	// Engine units become variable units by dividing by 100, with the X axis mirrored: a centre at
	// (250, 100, 50) is stored as X -2.5, Y 1 and Z 0.5.
	const TPair<UEventsVariable*, double> Axes[] = {
		{XVariable.Get(), Centre.X / -100.0},
		{YVariable.Get(), Centre.Y / 100.0},
		{ZVariable.Get(), Centre.Z / 100.0},
	};
	for (const TPair<UEventsVariable*, double>& Axis : Axes)
	{
		if (Axis.Key)
		{
			Axis.Key->SetNumberValue(Axis.Value);
			Written.Add(Axis.Key);
		}
	}
	return Written;
}

void UVornicResponseSetPosition::PerformResponse()
{
	AVornicTransformNode* Target = LiveNode();
	if (!Target)
	{
		return;
	}
	// Reading is put off in both branches. With a room clock the read and the completion are
	// handed over separately; without one, the next tick does both, reading first so that whatever
	// follows Finish sees the new values.
	if (Direction == 1)
	{
		TWeakObjectPtr<UVornicResponseSetPosition> Weak(this);
		TDelegate<void()> Done = TDelegate<void()>::CreateWeakLambda(this, [this] { Finish(); });
		if (UVornicRoomClock* Clock = UVornicRoomClock::Get(this))
		{
			// The reading callback holds the response weakly and returns an empty list if it no
			// longer exists.
			Clock->Read(RoomKey(), bLocalOnly, [Weak] { return Weak.IsValid() ? Weak->ReadPosition() : TArray<UEventsVariable*>(); }, MoveTemp(Done));
			return;
		}
		UVornicRoomClock::NextTick(this, TDelegate<void()>::CreateWeakLambda(this, [this] {
			ReadPosition();
			Finish();
		}));
		return;
	}
	// Any direction other than 0 or 1 does nothing and does not finish.
	if (Direction != 0)
	{
		return;
	}
	const AVornicTransformNode* Parent = Target->GetParentNode();
	const bool bPhysics = Target->NodeHasAttribute(TEXT("SimulatePhysics")) || (Parent && Parent->NodeHasAttribute(TEXT("SimulatePhysics")));
	const UEventsVariable* X = XVariable.Get();
	const UEventsVariable* Y = YVariable.Get();
	const UEventsVariable* Z = ZVariable.Get();
	// A node that simulates physics, or whose parent does, is placed by its visual centre through
	// SetNodeGlobalLocation; other nodes have their transform set directly.
	if (bPhysics)
	{
		FVector Centre = ReadCentre();
		// The reverse of the scaling in ReadPosition: an X variable of 2.5 gives -250. An axis
		// without a variable keeps the centre it has now.
		Centre.X = X ? X->GetNumberValue() * -100.0 : Centre.X;
		Centre.Y = Y ? Y->GetNumberValue() * 100.0 : Centre.Y;
		Centre.Z = Z ? Z->GetNumberValue() * 100.0 : Centre.Z;
		Target->SetNodeGlobalLocation(Target->GetLocationForVisualLocation(AVornicTransformNode::ToVornicUnits(Centre)));
	}
	else
	{
		const USceneComponent* Root = Target->GetRootComponent();
		FTransform Transform = Root ? Root->GetComponentTransform() : FTransform::Identity;
		const FVector Visual = Target->GetVisualCentre();
		// The variables say where the visual centre goes, but the transform places the pivot, so
		// the distance between them is taken off. With the pivot at Y 100 and the centre at 150
		// the offset is 50; a Y variable of 3 asks for 300, so the pivot goes to 250 and the
		// centre lands on 300.
		const FVector Offset = Visual - Transform.GetTranslation();
		const FVector Point(X ? X->GetNumberValue() * -100.0 : Visual.X, Y ? Y->GetNumberValue() * 100.0 : Visual.Y, Z ? Z->GetNumberValue() * 100.0 : Visual.Z);
		Transform.SetTranslation(Point - Offset);
		Target->SetNodeTransform_Internal(Transform, false, true);
	}
	Finish();
}

UVornicResponse* UVornicResponseSetPosition::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseSetPosition* Copy = CloneNode<UVornicResponseSetPosition>(Context);
	Copy->Direction = Direction;
	Copy->XVariableGUID = XVariableGUID;
	Copy->YVariableGUID = YVariableGUID;
	Copy->ZVariableGUID = ZVariableGUID;
	// Set on each copy whatever the original holds; PerformResponse passes it to the clock's Read.
	Copy->bLocalOnly = true;
	return Copy;
}

// Placement and physics -------------------------------------------------------------------------------

void UVornicResponseResetOrientation::PerformResponse()
{
	if (AVornicTransformNode* Target = LiveNode())
	{
		Target->ResetRotation_Implementation(OrientationType);
	}
}

UVornicResponse* UVornicResponseResetOrientation::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseResetOrientation* Copy = CloneNode<UVornicResponseResetOrientation>(Context);
	Copy->OrientationType = OrientationType;
	return Copy;
}

void UVornicResponseSetParent::Setup()
{
	UVornicNodeResponse::Setup();
	Parent = ResolveNode(ParentGUID);
}

void UVornicResponseSetParent::PerformResponse()
{
	if (AVornicTransformNode* Target = Node.Get())
	{
		// The grab is cancelled before the parent changes, so the node is not reparented while a
		// grab is still in force. ResetParent keeps the same order.
		Target->CancelNodeGrabForPlacement();
		Target->SetParentNode(Parent.Get(), FString());
	}
}

UVornicResponse* UVornicResponseSetParent::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseSetParent* Copy = CloneNode<UVornicResponseSetParent>(Context);
	Copy->ParentGUID = Context.ReplaceGUID(ParentGUID);
	return Copy;
}

void UVornicResponseResetParent::PerformResponse()
{
	if (AVornicTransformNode* Target = Node.Get())
	{
		Target->CancelNodeGrabForPlacement();
		Target->ResetToInitialParentNode(FString());
	}
}

UVornicResponse* UVornicResponseResetParent::Clone(FVornicTemplateDublicationContext& Context) const
{
	return CloneNode<UVornicResponseResetParent>(Context);
}

void UVornicResponseTeleportToCamera::Setup()
{
	Camera = ResolveNode<AVornicVRCamera>(CameraGUID);
}

void UVornicResponseTeleportToCamera::PerformResponse()
{
	UWorld* World = GetWorld();
	const AVornicVRCamera* Target = Camera.Get();
	// The game mode exists only on the server, so on a client this test ends the response.
	if (!World || !World->GetAuthGameMode<AVornicViewerGameMode>() || !Target)
	{
		return;
	}
	const bool bOrientation = Target->IsApplyOrientation();
	const USceneComponent* Root = Target->GetRootComponent();
	// A camera that applies its orientation supplies its own teleport location; otherwise the
	// position of its root component is used, or the origin if it has none.
	const FVector Location = bOrientation ? Target->GetTeleportLocationUE() : Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	for (const TWeakObjectPtr<AActor>& Entry : World->GetPlayerControllerActors())
	{
		if (AVornicController* Controller = Cast<AVornicController>(Entry.Get()))
		{
			// Without the camera's orientation only the position is passed on.
			if (bOrientation)
			{
				Controller->TeleportToViewUE(Location, Target->GetTeleportRotationUE());
			}
			else
			{
				Controller->TeleportToLocationUE(Location);
			}
		}
	}
}

UVornicResponse* UVornicResponseTeleportToCamera::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseTeleportToCamera* Copy = NewClone<UVornicResponseTeleportToCamera>(Context);
	Copy->CameraGUID = Context.ReplaceGUID(CameraGUID);
	return Copy;
}

void UVornicResponseEnablePhysics::PerformResponse()
{
	if (AVornicTransformNode* Target = Node.Get())
	{
		Target->SetNodeSimulatePhysics(bEnable);
	}
}

UVornicResponse* UVornicResponseEnablePhysics::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseEnablePhysics* Copy = CloneNode<UVornicResponseEnablePhysics>(Context);
	Copy->bEnable = bEnable;
	return Copy;
}

void UVornicResponseFallDown::PerformResponse()
{
	if (AVornicTransformNode* Target = LiveNode())
	{
		Target->FallToSurface();
	}
}

UVornicResponse* UVornicResponseFallDown::Clone(FVornicTemplateDublicationContext& Context) const
{
	return CloneNode<UVornicResponseFallDown>(Context);
}

// Variables, expressions, scripts and delays ----------------------------------------------------------

void UVornicResponseChangeVariable::Setup()
{
	Variable = ResolveVariable(VariableGUID);
}

void UVornicResponseChangeVariable::PerformResponse()
{
	RunNextTick(&UVornicResponseChangeVariable::PerformResponse_Internal);
}

// Finish is called even if the variable has gone since Setup, so what follows in the logic is not
// held up by it.
void UVornicResponseChangeVariable::PerformResponse_Internal()
{
	if (UEventsVariable* Target = Variable.Get())
	{
		Target->ChangeVariableValue_ExprTk(Value);
	}
	Finish();
}

// Puts the target variable into Context.Variables only if its name begins with one of the two
// prefixes, in any letter case: TemporaryOverlapVariable_7 is added, Score is not.
void UVornicResponseChangeVariable::PreClone(FVornicTemplateDublicationContext& Context)
{
	UEventsVariable* Source = ResolveVariable(VariableGUID);
	if (Source && (Source->Name.StartsWith(TEXT("TemporaryOverlapVariable_"), ESearchCase::IgnoreCase)
		|| Source->Name.StartsWith(TEXT("TemporaryIsGrabbedVariable_"), ESearchCase::IgnoreCase)))
	{
		Context.Variables.Add(Source);
	}
}

UVornicResponse* UVornicResponseChangeVariable::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseChangeVariable* Copy = NewClone<UVornicResponseChangeVariable>(Context);
	Copy->VariableGUID = Context.ReplaceGUID(VariableGUID);
	// The expression names the instance's own copies of the variables it uses.
	Copy->Value = AVornicEventManager::ReplaceNames(Value, Context.NameMap);
	return Copy;
}

void UVornicResponseAccessAttributeValue::Setup()
{
	Node = ResolveNode(NodeGUID);
	Variable = ResolveVariable(VariableGUID);
}

// Operation 1 writes the variable to the attribute at once; any other value reads the attribute
// into the variable on the next tick. If either end is unresolved, neither happens and Finish is
// not called.
void UVornicResponseAccessAttributeValue::PerformResponse()
{
	if (!Node.IsValid() || !Variable.IsValid())
	{
		return;
	}
	if (Operation == 1)
	{
		PerformResponseSet_Internal();
		return;
	}
	RunNextTick(&UVornicResponseAccessAttributeValue::PerformResponseGet_Internal);
}

void UVornicResponseAccessAttributeValue::PerformResponseSet_Internal()
{
	AVornicTransformNode* Target = Node.Get();
	const UEventsVariable* Source = Variable.Get();
	if (Target && Source)
	{
		Target->SetNodeAttribute(AttributeName, Source->ValueToString());
	}
	Finish();
}

// Both ends are fetched again because a tick has passed. If the node has gone, the text is empty,
// which makes a number variable 0 and a string variable empty.
void UVornicResponseAccessAttributeValue::PerformResponseGet_Internal()
{
	const AVornicTransformNode* Source = Node.Get();
	const FString Text = Source ? Source->GetNodeAttribute(AttributeName) : FString();
	if (UEventsVariable* Target = Variable.Get())
	{
		switch (Target->GetType())
		{
		case EVariableType::INTEGER:
		case EVariableType::NUMBER:
			// Atod reads the leading number and ignores the rest: "1.5 m" gives 1.5 and "abc"
			// gives 0.
			Target->SetNumberValue(FCString::Atod(*Text));
			break;
		case EVariableType::STRING:
			Target->SetStringValue(Text);
			break;
		// Variables of any other type keep their value, though the response still finishes.
		default:
			break;
		}
	}
	Finish();
}

UVornicResponse* UVornicResponseAccessAttributeValue::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseAccessAttributeValue* Copy = NewClone<UVornicResponseAccessAttributeValue>(Context);
	Copy->Operation = Operation;
	Copy->NodeGUID = Context.ReplaceGUID(NodeGUID);
	Copy->AttributeName = AttributeName;
	Copy->VariableGUID = VariableGUID;
	return Copy;
}

// Works as a gate: Finish is called only when the condition holds. A false result, text that does
// not compile or an absent manager stops here, and the manager shows the compile error on screen.
void UVornicResponseCheckExpression::PerformResponse()
{
	AVornicEventManager* Events = GetEventManager();
	if (Events && Events->EvaluateCondition_Exprtk(Expression))
	{
		Finish();
	}
}

UVornicResponse* UVornicResponseCheckExpression::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseCheckExpression* Copy = NewClone<UVornicResponseCheckExpression>(Context);
	Copy->Expression = AVornicEventManager::ReplaceNames(Expression, Context.NameMap);
	return Copy;
}

// Returns at once and leaves the waiting to the room clock, which gets OnTimerFinish to call. The
// manager creates its RoomClock in InitScript; before that, nothing is scheduled.
void UVornicResponseDelay::PerformResponse()
{
	AVornicEventManager* Events = GetEventManager();
	if (UVornicRoomClock* Clock = Events ? Events->RoomClock : nullptr)
	{
		Clock->After(RoomKey(), Duration, bLocalOnly, TDelegate<void()>::CreateUObject(this, &UVornicResponseDelay::OnTimerFinish));
	}
}

UVornicResponse* UVornicResponseDelay::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseDelay* Copy = NewClone<UVornicResponseDelay>(Context);
	Copy->Duration = Duration;
	// The clock gets this flag with the delay. Copies have it set whatever the original holds.
	Copy->bLocalOnly = true;
	return Copy;
}

void UVornicResponseRunScript::PerformResponse()
{
	if (AVornicEventManager* Events = GetEventManager())
	{
		// The result is not used here; errors go out through the manager's Lua reporter.
		Events->RunLuaScript(Script);
	}
}

UVornicResponse* UVornicResponseRunScript::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseRunScript* Copy = NewClone<UVornicResponseRunScript>(Context);
	Copy->Script = Script;
	return Copy;
}

// Scene states, systems, actions, grabs and equipment -------------------------------------------------

void UVornicResponseApplySceneState::Setup()
{
	const UVornicPackage* Package = PackageOf(this, SceneStateGUID);
	SceneState = Package ? Package->FindSceneState(SceneStateGUID) : nullptr;
}

void UVornicResponseApplySceneState::PerformResponse()
{
	if (IsValid(SceneState) && !SceneState->IsActorBeingDestroyed())
	{
		SceneState->Apply();
	}
}

UVornicResponse* UVornicResponseApplySceneState::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseApplySceneState* Copy = NewClone<UVornicResponseApplySceneState>(Context);
	Copy->SceneStateGUID = Context.ReplaceGUID(SceneStateGUID);
	return Copy;
}

// The system is found through the manager by guid, so it has to be known there before this Setup
// runs; otherwise the response has no target and does nothing.
void UVornicResponseChangeSystemState::Setup()
{
	const AVornicEventManager* Events = GetEventManager();
	System = Events ? Events->GetSystem(SystemGUID) : nullptr;
}

void UVornicResponseChangeSystemState::PerformResponse()
{
	if (UVornicEventResponseSystem* Target = System.Get())
	{
		Target->SetEnabled(bEnable);
	}
}

UVornicResponse* UVornicResponseChangeSystemState::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseChangeSystemState* Copy = NewClone<UVornicResponseChangeSystemState>(Context);
	Copy->SystemGUID = Context.ReplaceGUID(SystemGUID);
	Copy->bEnable = bEnable;
	return Copy;
}

// Maps the guid a second time. A system enters Context.GuidMap only when it is itself cloned, so
// one cloned after this response was not there yet when Clone did its mapping.
void UVornicResponseChangeSystemState::PostClone(FVornicTemplateDublicationContext& Context)
{
	SystemGUID = Context.ReplaceGUID(SystemGUID);
}

void UVornicResponseChangeAction::SetAction(UVornicActionComponent* Action)
{
	VornicAction = Action;
	if (IsValid(Action))
	{
		// Makes this response the outer of the action component, under a fixed name, so the
		// component belongs to the response and no longer to whatever held it before.
		Action->Rename(TEXT("EventAction"), this);
	}
}

// The stored action serves as a pattern and is not attached itself: each node gets its own copy,
// marked for replication. With no action stored, or no copy made, null is passed for channel 1.
void UVornicResponseChangeAction::ApplyTo(AVornicTransformNode* Target)
{
	if (!IsValid(Target))
	{
		return;
	}
	UVornicActionComponent* Copy = nullptr;
	if (IsValid(VornicAction))
	{
		Copy = VornicAction->CopyAction(Target, Target->GetNetMode());
		if (Copy)
		{
			Copy->SetIsReplicated(true);
		}
	}
	Target->SetInteractionComponent(Copy, TriggerChannel::Channel1);
	Target->SetNodeHighlight(0, false, false);
}

void UVornicResponseChangeAction::PerformResponse()
{
	AVornicTransformNode* Target = Node.Get();
	if (!Target)
	{
		return;
	}
	ApplyTo(Target);
	// Peers give their node the same response's action.
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		// The peers are sent the response's guid, not the action, so each machine finds the action
		// through its own copy of the response.
		Session->NoteChangedAction(Target, ResponseGUID);
	}
}

// Sharing one component between clones works because ApplyTo attaches a copy of it, not the
// component itself.
UVornicResponse* UVornicResponseChangeAction::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseChangeAction* Copy = CloneNode<UVornicResponseChangeAction>(Context);
	// Clones share the action component.
	Copy->VornicAction = VornicAction;
	return Copy;
}

void UVornicResponseChangeGrabState::PerformResponse()
{
	if (AVornicTransformNode* Target = Node.Get())
	{
		Target->MakeNodeGrabbable(bGrabbable);
	}
}

UVornicResponse* UVornicResponseChangeGrabState::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseChangeGrabState* Copy = CloneNode<UVornicResponseChangeGrabState>(Context);
	Copy->bGrabbable = bGrabbable;
	return Copy;
}

void UVornicResponseChangeGrabbableSequence::Setup()
{
	// Either guid may be left unset. The lookup is then skipped and null is stored, and a null
	// sequence is passed on to the node as it is.
	Node = NodeGUID.IsValid() ? ResolveNode(NodeGUID) : nullptr;
	_Sequence = SequenceGUID.IsValid() ? ResolveSequence(SequenceGUID) : nullptr;
}

void UVornicResponseChangeGrabbableSequence::PerformResponse()
{
	if (AVornicTransformNode* Target = Node.Get())
	{
		Target->SetGrabbableSequence(_Sequence);
	}
}

UVornicResponse* UVornicResponseChangeGrabbableSequence::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseChangeGrabbableSequence* Copy = CloneNode<UVornicResponseChangeGrabbableSequence>(Context);
	Copy->SequenceGUID = Context.ReplaceGUID(SequenceGUID);
	return Copy;
}

// The node is cast to each kind of gadget once, and a cast that does not fit leaves null.
// PerformResponse relies on those nulls to choose which calls to make.
void UVornicResponseChangeEquipmentStt::Setup()
{
	UVornicNodeResponse::Setup();
	AVornicTransformNode* Target = Node.Get();
	MaskNode = Cast<AVornicVRMaskNode>(Target);
	HandsNode = Cast<AVornicVRHandsNode>(Target);
	AdjacentNode = Cast<AVornicVRAdjacentObjectNode>(Target);
}

void UVornicResponseChangeEquipmentStt::PerformResponse()
{
	UWorld* World = GetWorld();
	if (!Node.IsValid() || !World)
	{
		return;
	}
	// Taking off in a collaboration session needs no user: whichever gadget is worn is removed,
	// and the user lookup below is skipped.
	if (UVornicCollabSceneSession::GetActive(this) && !bEquip)
	{
		for (AVornicEquippableNode* Gadget : {static_cast<AVornicEquippableNode*>(HandsNode), static_cast<AVornicEquippableNode*>(AdjacentNode),
				 static_cast<AVornicEquippableNode*>(MaskNode)})
		{
			if (Gadget && Gadget->IsEquipped())
			{
				Gadget->UnEquip();
			}
		}
		return;
	}
	// Outside a session the host user is the one who gets the gadget.
	AVornicController* User = UVornicDynamicResponse::GetHostUser(World);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		// In a room the gadget goes to the user whose input started the logic chain.
		const UVornicRoomClock* Clock = UVornicRoomClock::Get(this);
		// A ChainPeer of 3 picks the user with peer id 3, while -1 means the local player's
		// controller. Without a clock this machine's own peer id is used.
		const int32 Peer = Clock ? Clock->ChainPeer : Session->MyPeerId;
		User = Peer != -1 ? Session->GetUserByPeerId(Peer) : Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}
	// Hands are given only to a user in VR mode; the adjacent object and the mask are handed over
	// without that test.
	if (User && User->IsVRMode() && HandsNode)
	{
		HandsNode->EquipToUser(User, bEquip, false);
	}
	if (AdjacentNode)
	{
		AdjacentNode->EquipToUser(User, bEquip, false);
	}
	if (MaskNode)
	{
		MaskNode->EquipToUser(User, bEquip, false);
	}
}

UVornicResponse* UVornicResponseChangeEquipmentStt::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseChangeEquipmentStt* Copy = CloneNode<UVornicResponseChangeEquipmentStt>(Context);
	Copy->bEquip = bEquip;
	return Copy;
}

// Media -----------------------------------------------------------------------------------------------

UVornicResponsePlaySound::UVornicResponsePlaySound()
{
	// With this flag a system's Setup also prepares the response on machines without authority,
	// and TriggerSystem sends the trigger on to the clients.
	bPerformOnClients = true;
	SoundComp = CreateDefaultSubobject<UVornicSoundComponent>(TEXT("SoundComp"));
}

void UVornicResponsePlaySound::Setup()
{
	if (SoundComp)
	{
		SoundComp->SetFilePath(FileName);
		SoundComp->SetLoop(bLoop);
	}
}

void UVornicResponsePlaySound::Clients_PerformResponse()
{
	// The cue is sent before the local file is checked, so other machines are told even if this
	// one cannot play the sound yet.
	UVornicCollabSceneSession::ForwardCue(this, TEXT("file"), PackageFile(), 2, 0.0);
	// A file still importing does not play, and is not retried.
	if (SoundComp && SoundComp->IsLoaded())
	{
		SoundComp->Play(0.0f);
	}
}

FString UVornicResponsePlaySound::PackageFile() const
{
	// Relative to the open package's folder (the main document's when no package path is set), so
	// that the other machines, whose copies lie elsewhere, find their own file.
	const FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	const FString& Open = Packages.CurrentPackagePath.IsEmpty() ? Packages.MainDocumentPath : Packages.CurrentPackagePath;
	// The closing slash matters: MakePathRelativeTo takes whatever follows the last slash for a
	// file name and drops it. With the folder D:/Show/, the file D:/Show/audio/bell.wav becomes
	// audio/bell.wav. A file on another drive has no relative form and keeps its full path.
	FString Folder = FPaths::GetPath(Open) + TEXT("/");
	FString Relative = FileName;
	FPaths::MakePathRelativeTo(Relative, *Folder);
	return Relative;
}

// Plays the file named in a cue by searching the systems of this manager for a sound response with
// the same file. Both paths are brought to forward slashes first, since the sender may have
// written them differently.
void UVornicResponsePlaySound::PlayForwarded(const UObject* Context, const FString& File)
{
	const AVornicEventManager* Events = VornicLogic::EventManagerOf(Context);
	FString Wanted = File.Replace(TEXT("\\"), TEXT("/"));
	FPaths::NormalizeFilename(Wanted);
	if (!Events || Wanted.IsEmpty())
	{
		return;
	}
	for (const UVornicEventResponseSystem* System : Events->EventSystems)
	{
		if (!IsValid(System))
		{
			continue;
		}
		for (UVornicResponse* Response : System->SystemResponses)
		{
			UVornicResponsePlaySound* Sound = Cast<UVornicResponsePlaySound>(Response);
			if (!IsValid(Sound))
			{
				continue;
			}
			FString Own = Sound->FileName.Replace(TEXT("\\"), TEXT("/"));
			FPaths::NormalizeFilename(Own);
			// A relative path matches the end of a full one, and the added slash limits that to
			// whole folder or file names: audio/bell.wav matches D:/Show/audio/bell.wav, but
			// bell.wav does not match D:/Show/doorbell.wav.
			if (Own.Equals(Wanted, ESearchCase::IgnoreCase) || Own.EndsWith(TEXT("/") + Wanted, ESearchCase::IgnoreCase))
			{
				if (Sound->SoundComp && Sound->SoundComp->IsLoaded())
				{
					Sound->SoundComp->Play(0.0f);
				}
				// The first match ends the search even if its file is not loaded, so a file used
				// by several responses is not played more than once for one cue.
				return;
			}
		}
	}
}

UVornicResponse* UVornicResponsePlaySound::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponsePlaySound* Copy = NewClone<UVornicResponsePlaySound>(Context);
	Copy->FileName = FileName;
	Copy->bLoop = bLoop;
	return Copy;
}

void UVornicResponseVideo::Setup()
{
	VideoMaterial = ResolveNode<AVornicVideoMaterial>(VideoMaterialGUID);
}

void UVornicResponseVideo::PerformResponse()
{
	RunMediaAction(VideoMaterial.Get(), ActionType, Time);
}

UVornicResponse* UVornicResponseVideo::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseVideo* Copy = NewClone<UVornicResponseVideo>(Context);
	Copy->VideoMaterialGUID = Context.ReplaceGUID(VideoMaterialGUID);
	Copy->ActionType = ActionType;
	Copy->Time = Time;
	return Copy;
}

void UVornicResponseSound::Setup()
{
	SoundNode = ResolveNode<AVornic3DSoundNode>(SoundNodeGUID);
}

void UVornicResponseSound::PerformResponse()
{
	RunMediaAction(SoundNode.Get(), ActionType, Time);
}

UVornicResponse* UVornicResponseSound::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseSound* Copy = NewClone<UVornicResponseSound>(Context);
	Copy->SoundNodeGUID = Context.ReplaceGUID(SoundNodeGUID);
	Copy->ActionType = ActionType;
	Copy->Time = Time;
	return Copy;
}

void UVornicResponsePlaySequence::Setup()
{
	AnimSequence = ResolveSequence(SequenceGUID);
}

void UVornicResponsePlaySequence::PerformResponse()
{
	if (IsValid(AnimSequence))
	{
		AnimSequence->SetIsLooping(bLoop);
		// The range is set back to the full sequence before playing; otherwise a shorter range set
		// earlier would still apply. Looping and range are both in place before PlayFromStart.
		AnimSequence->SetPlayRange(float(AnimSequence->GetFullRangeStartFrame()), float(AnimSequence->GetFullRangeEndFrame()));
		AnimSequence->PlayFromStart();
	}
}

UVornicResponse* UVornicResponsePlaySequence::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponsePlaySequence* Copy = NewClone<UVornicResponsePlaySequence>(Context);
	Copy->SequenceGUID = Context.ReplaceGUID(SequenceGUID);
	Copy->bLoop = bLoop;
	return Copy;
}

void UVornicResponseStopSequence::Setup()
{
	AnimSequence = ResolveSequence(SequenceID);
}

void UVornicResponseStopSequence::PerformResponse()
{
	if (IsValid(AnimSequence))
	{
		AnimSequence->Stop();
	}
}

UVornicResponse* UVornicResponseStopSequence::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseStopSequence* Copy = NewClone<UVornicResponseStopSequence>(Context);
	Copy->SequenceID = Context.ReplaceGUID(SequenceID);
	return Copy;
}

// Message box and vibration ---------------------------------------------------------------------------

void UVornicResponseMessageBox::PerformResponse()
{
	AVornicTransformNode* Target = Node.Get();
	if (!Target)
	{
		return;
	}
	// Works as a toggle on the node's state, not on this response's: a box already open is closed
	// even if another response opened it, and the new title and body are not shown then.
	if (Target->IsMessageBoxShown())
	{
		Target->HideMessageBox();
	}
	else
	{
		Target->ShowMessageBox(Title, Body);
	}
}

UVornicResponse* UVornicResponseMessageBox::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseMessageBox* Copy = CloneNode<UVornicResponseMessageBox>(Context);
	Copy->Title = Title;
	Copy->Body = Body;
	return Copy;
}

void UVornicResponseQuiz::Setup()
{
	QuizNode = ResolveNode<AVornicQuizNode>(QuizNodeGUID);
}

void UVornicResponseQuiz::PerformResponse()
{
	if (AVornicQuizNode* Quiz = QuizNode.Get())
	{
		Quiz->ActivateQuiz();
	}
}

// The interval is the distance of the frequency from 0.99: 0.5 gives about 0.49 and 0.9 about
// 0.09, so a higher frequency means shorter gaps. The absolute value keeps it from going negative
// above 0.99, where 1.0 gives about 0.01.
float UVornicResponseVibrateController::IntervalOf(float Frequency)
{
	return float(FMath::Abs(double(Frequency) - 0.99));
}

// Acts on the host user only. Switching off needs just the hand; strength, frequency and duration
// are read only when switching on.
void UVornicResponseVibrateController::PerformResponse()
{
	AVornicController* User = UVornicDynamicResponse::GetHostUser(GetWorld());
	if (!User)
	{
		return;
	}
	if (!bVibrate)
	{
		User->DisableControllerVibration_Internal(Hand);
		return;
	}
	User->EnableControllerVibration_Internal(Hand, IntervalOf(Frequency), Strength, Duration);
}

UVornicResponse* UVornicResponseVibrateController::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicResponseVibrateController* Copy = NewClone<UVornicResponseVibrateController>(Context);
	Copy->bVibrate = bVibrate;
	Copy->Hand = Hand;
	Copy->Strength = Strength;
	Copy->Frequency = Frequency;
	Copy->Duration = Duration;
	return Copy;
}
