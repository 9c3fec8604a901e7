/*
 * Registers a scene's variables, event systems, responses, watchers and graph nodes, and takes
 * them from registration to a running scene. The Add methods file objects in lookup maps and,
 * where set-up is still due, in pending lists that the set-up methods walk later. Systems and
 * watchers leave those lists in SetUpEventResponseSystems, while graph nodes go through the passes
 * of SetUpDynamicSystems and stay pending until OnPreSceneStart boots them. Template systems are
 * held apart and cloned for each node their group's query returns, and the clones then join the
 * ordinary set-up. Grabs, user zones, device questions and the refresh of watchers after silent
 * writes are also handled here.
 */
#include "EventsSystems/VornicEventManager.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicConnection.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpression.h"
#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpressionLegacy.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicRoomClock.h"
#include "EventsSystems/VornicWatchVariable.h"
#include "GameFramework/PlayerController.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicQueryManager.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectIterator.h"

namespace
{
	TAutoConsoleVariable<int32> CVarShowVariableChanges(TEXT("Vornic.ShowVariableChanges"), 0,
		TEXT("1 = write every scene variable change on the screen (green, 5 s). 0 = only the log (default).\n")
			TEXT("The -showvarchanges command-line switch turns it on from the start."));

	// Folds a name to one form, so "Door" and "DOOR" both give the key "door". Variables by name,
	// graph custom events and user zones are all filed under it.
	FString LowerKey(const FString& Text) { return Text.ToLower(); }
}

AVornicEventManager::AVornicEventManager()
{
	// Clients_TriggerSystem needs a replicated actor to reach other machines, and being always
	// relevant keeps distance from cutting a client off.
	bReplicates = true;
	bAlwaysRelevant = true;
	PrimaryActorTick.bCanEverTick = false;
}

void AVornicEventManager::BeginPlay()
{
	Super::BeginPlay();
	// The game state may not have arrived yet on a client, and the binding is then skipped.
	// Nothing is lost there, since OnPreSceneStart returns at once without authority.
	if (AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->PreSceneStartDelegate.AddUObject(this, &AVornicEventManager::OnPreSceneStart);
	}
	InitScript();
}

// Registration ------------------------------------------------------------------------------------

void AVornicEventManager::AddVariable(UEventsVariable* Variable)
{
	// The first variable registered under a GUID wins; a later one with the same GUID gets neither
	// a manager nor a script registration.
	if (!IsValid(Variable) || VariablesByGuid.Contains(Variable->VariableGUID))
	{
		return;
	}
	Variable->EventManager = this;
	VariablesByGuid.Add(Variable->VariableGUID, Variable);
	// Names, unlike GUIDs, may repeat. Add replaces the entry, so the newest variable owns the
	// name and the older one stays reachable by GUID.
	VariablesByName.Add(LowerKey(Variable->Name), Variable);
	Variables.Add(Variable);
	Variable->Register_Lua();
	Variable->Register_ExprTk();
}

void AVornicEventManager::RemoveVariable(UEventsVariable* Variable)
{
	// Only a variable still in the list is taken out, so a second call for the same one does
	// nothing.
	if (!Variable || !Variables.Contains(Variable))
	{
		return;
	}
	Variables.Remove(Variable);
	if (UEventsVariable* const* ByGuid = VariablesByGuid.Find(Variable->VariableGUID); ByGuid && *ByGuid == Variable)
	{
		VariablesByGuid.Remove(Variable->VariableGUID);
	}
	const FString Key = LowerKey(Variable->Name);
	// The name is released only if this variable owns it. With A and then B both called "Score",
	// removing A leaves the name with B, while removing B hands it back to A.
	if (UEventsVariable* const* ByName = VariablesByName.Find(Key); ByName && *ByName == Variable)
	{
		VariablesByName.Remove(Key);
		// A variable of the same name that stays takes the name and its script value back.
		UEventsVariable* const* Other = Variables.FindByPredicate([&Key](const UEventsVariable* Each) { return Each && LowerKey(Each->Name) == Key; });
		// The search runs in registration order, so with several namesakes left the earliest one
		// inherits the name.
		if (Other)
		{
			VariablesByName.Add(Key, *Other);
			(*Other)->Register_Lua();
		}
		else
		{
			ClearLuaGlobal(Variable->Name);
		}
	}
	Variable->EventManager.Reset();
	// From here IsValid fails for anyone still holding the pointer, so holders must test with it
	// and not just for null.
	Variable->MarkAsGarbage();
}

void AVornicEventManager::AddSystem(UVornicEventResponseSystem* System)
{
	if (!IsValid(System))
	{
		return;
	}
	// A system without a valid GUID is still grouped and set up, but GetSystem cannot find it.
	if (System->SystemGuid.IsValid())
	{
		SystemsByGuid.Add(System->SystemGuid, System);
	}
	SystemsByGroup.Add(System->GroupGuid, System);
	// Templates go to their own list and not to PendingSystems, so SetUpEventResponseSystems
	// passes over them.
	EventSystems.Add(System);
	(System->bIsTemplate ? TemplateSystems : PendingSystems).Add(System);
}

void AVornicEventManager::AddGroup(const TSharedPtr<FEventResponseSystemGroup>& Group)
{
	if (Group && Group->GroupGUID.IsValid())
	{
		Groups.Add(Group->GroupGUID, Group);
	}
}

void AVornicEventManager::AddResponse(UVornicResponse* Response)
{
	if (IsValid(Response) && Response->ResponseGUID.IsValid())
	{
		Responses.Add(Response->ResponseGUID, Response);
	}
}

void AVornicEventManager::AddWatchVariable(UVornicWatchVariable* Watcher)
{
	// One watcher per variable GUID: a later one for the same variable is neither stored nor set
	// up from here.
	if (IsValid(Watcher) && !WatchVariableMap.Contains(Watcher->VariableGUID))
	{
		WatchVariableMap.Add(Watcher->VariableGUID, Watcher);
		PendingWatchVariables.Add(Watcher);
	}
}

void AVornicEventManager::AddDynamicNode(UVornicDynamicNode* Node)
{
	if (IsValid(Node) && Node->NodeGUID.IsValid())
	{
		DynamicNodes.Add(Node->NodeGUID, Node);
		// The pending list lasts only until OnPreSceneStart; the map entry stays, so
		// GetDynamicNode keeps finding the node afterwards.
		PendingDynamicNodes.Add(Node);
		DynamicNodesGCGuard.Add(Node);
	}
}

// Both end nodes should be registered before the connection, because the links are resolved here
// once. An end that is not found is left unbound, though the connection itself is kept.
void AVornicEventManager::AddDynamicConnection(UVornicDynamicConnection* Connection)
{
	if (!IsValid(Connection) || !Connection->TargetNodeGUID.IsValid() || !Connection->SourceNodeGUID.IsValid())
	{
		return;
	}
	DynamicConnections.Add(Connection);
	PendingDynamicConnections.Add(Connection);
	if (UVornicDynamicNode* Target = GetDynamicNode(Connection->TargetNodeGUID))
	{
		Connection->TargetNode = Target;
		// Port indices come from the document: one that names no input port binds nothing.
		const int32 Index = Connection->TargetInputIndex;
		if (Index >= 0 && Index < Target->InputPorts.Num())
		{
			// The array grows to one slot per input port when first needed. For a node with 3
			// inputs whose first connection names input 2, it goes from 0 to 3 slots, slot 2 is
			// filled and 0 and 1 stay null. A second connection to the same input replaces the
			// first.
			if (Target->InputConnections.Num() < Target->InputPorts.Num())
			{
				Target->InputConnections.SetNum(Target->InputPorts.Num());
			}
			Target->InputConnections[Index] = Connection;
		}
		else
		{
			UE_LOG(LogTemp, Warning, TEXT("A graph connection names input %d of a node with %d inputs"), Index, Target->InputPorts.Num());
		}
	}
	if (UVornicDynamicNode* Source = GetDynamicNode(Connection->SourceNodeGUID))
	{
		Connection->SourceNode = Source;
	}
}

// Set-up ------------------------------------------------------------------------------------------

void AVornicEventManager::SetUpEventResponseSystems()
{
	// TIME variables are stamped before any system or watcher is set up, so a Setup that reads one
	// finds the new value. Each call stamps all of them again, not just those added since the last
	// call.
	for (UEventsVariable* Variable : Variables)
	{
		if (IsValid(Variable) && Variable->VariableType == EVariableType::TIME)
		{
			Variable->SetNumberValue(Variable->StampSeconds());
		}
	}
	for (const TWeakObjectPtr<UVornicEventResponseSystem>& System : PendingSystems)
	{
		// The list holds weak pointers, so a system destroyed since it was registered is skipped.
		if (UVornicEventResponseSystem* Live = System.Get())
		{
			Live->Setup(this);
		}
	}
	for (UVornicWatchVariable* Watcher : PendingWatchVariables)
	{
		if (IsValid(Watcher))
		{
			Watcher->Setup();
		}
	}
	PendingWatchVariables.Empty();
	// Events are switched on in a second walk, so none is live while another pending system still
	// awaits its Setup. A network client stops short of this: its systems are set up, but their
	// events are not enabled here.
	if (GetNetMode() != NM_Client)
	{
		for (const TWeakObjectPtr<UVornicEventResponseSystem>& System : PendingSystems)
		{
			UVornicEventResponseSystem* Live = System.Get();
			if (Live && IsValid(Live->SystemEvent))
			{
				Live->SystemEvent->PostSetup();
				// A disabled system's event still gets PostSetup, which leaves it ready to be
				// enabled later.
				if (Live->bEnabled)
				{
					Live->SystemEvent->SetEnabled(true);
				}
			}
		}
	}
	// Emptying the list lets this method run again, as it does after template cloning, and set up
	// only the newcomers.
	PendingSystems.Empty();
}

// Static, so it is shared by all managers in the process. It rises by one for each node instanced
// and is not reset here.
int32 FVornicTemplateDublicationContext::Counter = 0;

// May be called repeatedly: each call clones only for query results not instanced before. Without
// a query manager no group is cloned, but the ordinary set-up at the end still runs.
void AVornicEventManager::SetUpTemplateEventResponseSystems()
{
	const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicQueryManager* Queries = GameState ? GameState->VornicQueryManagerInstance : nullptr;
	const bool bClient = GetNetMode() == NM_Client;
	// Groups may gain entries while clones are added; walk a copy.
	const TMap<FVornicGUID, TSharedPtr<FEventResponseSystemGroup>> GroupsNow = Groups;
	for (const TPair<FVornicGUID, TSharedPtr<FEventResponseSystemGroup>>& Entry : GroupsNow)
	{
		const FEventResponseSystemGroup* Group = Entry.Value.Get();
		if (!Group || !Group->bIsTemplate || !IsValid(Queries))
		{
			continue;
		}
		const TArray<AVornicTransformNode*> Results = Queries->GetQueryResults(Group->QueryGUID);
		TArray<TWeakObjectPtr<AVornicTransformNode>> Instanced;
		// Nodes already served are recorded per group. If the query gave A and B last time and
		// gives A, B and C now, only C is pending.
		TemplateInstances.MultiFind(Group->GroupGUID, Instanced);
		TArray<AVornicTransformNode*> Pending;
		for (AVornicTransformNode* Node : Results)
		{
			if (IsValid(Node) && !Instanced.Contains(TWeakObjectPtr<AVornicTransformNode>(Node)))
			{
				Pending.Add(Node);
			}
		}
		if (Pending.IsEmpty())
		{
			continue;
		}
		FVornicTemplateDublicationContext Context;
		TArray<UVornicEventResponseSystem*> Templates;
		SystemsByGroup.MultiFind(Group->GroupGUID, Templates, true);
		// A group's entries can include systems that are not templates, and those must not be
		// cloned.
		Templates.RemoveAll([](const UVornicEventResponseSystem* System) { return !IsValid(System) || !System->bIsTemplate; });
		// The pre- and post-clone steps of a system's event and responses (not on a client).
		auto EachStep = [bClient, &Context](const TArray<UVornicEventResponseSystem*>& Systems, bool bPost) {
			for (UVornicEventResponseSystem* System : Systems)
			{
				if (bClient)
				{
					return;
				}
				if (IsValid(System->SystemEvent))
				{
					bPost ? System->SystemEvent->PostClone(Context) : System->SystemEvent->PreClone(Context);
				}
				for (UVornicResponse* Response : System->SystemResponses)
				{
					if (IsValid(Response))
					{
						bPost ? Response->PostClone(Context) : Response->PreClone(Context);
					}
				}
			}
		};
		// PreClone runs once per group, ahead of all instances, on the same context whose
		// Variables the loop below copies for each node.
		EachStep(Templates, false);
		for (AVornicTransformNode* Node : Pending)
		{
			++FVornicTemplateDublicationContext::Counter;
			// The maps belong to one instance. Left over from node A, they would point node B's
			// clones at A's copies. Context.Variables is kept, as every instance needs its own
			// copy of each.
			Context.GuidMap.Empty();
			Context.NameMap.Empty();
			// Maps the group's query to this one node, so what refers to the query in the template
			// can refer to the node in the clone.
			Context.GuidMap.Add(Group->QueryGUID, Node->GetEntityGuid());
			Context.GroupKey = Group->GroupGUID.Guid;
			Context.InstanceKey = Node->GetEntityGuid();
			// Variables are copied before systems, so the old-to-new names are already in NameMap
			// when Template->Clone receives the context.
			for (UEventsVariable* Variable : Context.Variables)
			{
				if (!IsValid(Variable))
				{
					continue;
				}
				UEventsVariable* Copy = Variable->Clone(Context);
				Copy->bTemplateClone = true;
				Context.NameMap.Add(Variable->Name, Copy->Name);
				AddVariable(Copy);
			}
			TArray<UVornicEventResponseSystem*> Clones;
			for (UVornicEventResponseSystem* Template : Templates)
			{
				if (UVornicEventResponseSystem* Clone = Template->Clone(Context))
				{
					Clone->bIsTemplateInstance = true;
					Clone->TemplateSystemGuid = Template->SystemGuid;
					Clone->InstanceKey = Node->GetEntityGuid();
					Clones.Add(Clone);
				}
			}
			// PostClone runs on the whole set before any clone is registered, so it comes ahead of
			// their Setup.
			EachStep(Clones, true);
			for (UVornicEventResponseSystem* Clone : Clones)
			{
				AddSystem(Clone);
			}
			// Recorded even if no clone came out, so the node is not tried again on the next call.
			TemplateInstances.Add(Group->GroupGUID, Node);
		}
	}
	// Sets up the clones just added, along with any ordinary systems still pending.
	SetUpEventResponseSystems();
}

void AVornicEventManager::SetUpDynamicSystems()
{
	// A new reading: its conditions are read within the allowance of their own, whatever the
	// readings before it (and since removed) spent.
	ConditionStepsSpent = 0;
	ConditionsRefused = 0;
	auto Usable = [](const UVornicDynamicNode* Node) { return IsValid(Node) && !Node->bHasInvalidInputPort && !Node->bHasInvalidOutputPort; };
	// This first pass runs on every valid node, even one with invalid ports. The later passes test
	// the port flags afresh each time, so a node flagged during one pass drops out of the rest.
	for (UVornicDynamicNode* Node : PendingDynamicNodes)
	{
		if (IsValid(Node))
		{
			Node->PreDynamicityPass();
		}
	}
	// Every node finishes one pass before any starts the next: with nodes A and B the order is A
	// dynamicity, B dynamicity, A static, B static, and so on. A pass can therefore rely on the
	// earlier one being done across the pending nodes.
	for (void (UVornicDynamicNode::*Pass)() : {&UVornicDynamicNode::DynamicityPass, &UVornicDynamicNode::StaticPass,
			 &UVornicDynamicNode::PreLivePass, &UVornicDynamicNode::LivePass})
	{
		for (UVornicDynamicNode* Node : PendingDynamicNodes)
		{
			if (Usable(Node))
			{
				(Node->*Pass)();
			}
		}
	}
	// Only the connections are finished with; the nodes stay pending for their BootUpPass.
	PendingDynamicConnections.Empty();
}

void AVornicEventManager::OnPreSceneStart()
{
	// Clock binding and node boot-up happen only where the manager has authority.
	if (!HasAuthority())
	{
		return;
	}
	if (IsValid(RoomClock))
	{
		RoomClock->BindVariables(Variables);
	}
	// A node's boot-up may add nodes; walk a copy.
	const TArray<UVornicDynamicNode*> Nodes = PendingDynamicNodes;
	for (UVornicDynamicNode* Node : Nodes)
	{
		if (IsValid(Node) && !Node->bHasInvalidInputPort && !Node->bHasInvalidOutputPort)
		{
			Node->BootUpPass();
		}
	}
	PendingDynamicNodes.Empty();
}

// Lookups -----------------------------------------------------------------------------------------

UVornicEventResponseSystem* AVornicEventManager::GetSystem(const FVornicGUID& Key) const
{
	// Returned without a validity test, unlike the variable lookups below, so callers check it
	// themselves as Clients_TriggerSystem does.
	UVornicEventResponseSystem* const* Found = SystemsByGuid.Find(Key);
	return Found ? *Found : nullptr;
}

TSharedPtr<FEventResponseSystemGroup> AVornicEventManager::GetGroup(const FVornicGUID& Key) const
{
	const TSharedPtr<FEventResponseSystemGroup>* Found = Groups.Find(Key);
	return Found ? *Found : nullptr;
}

TArray<TSharedPtr<FEventResponseSystemGroup>> AVornicEventManager::GetAllGroups() const
{
	TArray<TSharedPtr<FEventResponseSystemGroup>> All;
	for (const TPair<FVornicGUID, TSharedPtr<FEventResponseSystemGroup>>& Entry : Groups)
	{
		All.Add(Entry.Value);
	}
	return All;
}

UVornicResponse* AVornicEventManager::GetResponse(const FVornicGUID& Key) const
{
	UVornicResponse* const* Found = Responses.Find(Key);
	return Found ? *Found : nullptr;
}

UEventsVariable* AVornicEventManager::GetVariableByGUID(const FVornicGUID& Key) const
{
	UEventsVariable* const* Found = VariablesByGuid.Find(Key);
	// A variable already marked as garbage is answered as not found.
	return Found && IsValid(*Found) ? *Found : nullptr;
}

UEventsVariable* AVornicEventManager::GetVariableByName(const FString& Name) const
{
	UEventsVariable* const* Found = VariablesByName.Find(LowerKey(Name));
	return Found && IsValid(*Found) ? *Found : nullptr;
}

UVornicWatchVariable* AVornicEventManager::GetVariableWatchingData(const FVornicGUID& Key) const
{
	// FindChecked asserts on a missing key, so the GUID must already have been registered through
	// AddWatchVariable.
	return WatchVariableMap.FindChecked(Key);
}

// A free name comes back unchanged; otherwise the first free number is appended. With "Score" and
// "score1" taken, "Score" gives "Score2". Nothing is reserved, so two calls without an AddVariable
// between them give the same answer.
FString AVornicEventManager::GetUniVarName(const FString& Name) const
{
	if (!VariablesByName.Contains(LowerKey(Name)))
	{
		return Name;
	}
	for (int32 Number = 1;; ++Number)
	{
		const FString Candidate = Name + FString::FromInt(Number);
		if (!VariablesByName.Contains(LowerKey(Candidate)))
		{
			return Candidate;
		}
	}
}

UVornicDynamicNode* AVornicEventManager::GetDynamicNode(const FVornicGUID& Key) const
{
	UVornicDynamicNode* const* Found = DynamicNodes.Find(Key);
	return Found ? *Found : nullptr;
}

// Graph events ------------------------------------------------------------------------------------

FVornicDynamicCustomEvent& AVornicEventManager::GetOrCreateDynamicCustomEvent(const FString& Name)
{
	// The map owns each event through a pointer, so the returned reference stays good when later
	// names make the map grow.
	TUniquePtr<FVornicDynamicCustomEvent>& Event = DynamicCustomEvents.FindOrAdd(LowerKey(Name));
	if (!Event)
	{
		Event = MakeUnique<FVornicDynamicCustomEvent>();
	}
	return *Event;
}

// Listeners on the node itself hear the grab or release first, then those on the manager of the
// node's world. The controller is passed on untested, so listeners must allow for null.
void AVornicEventManager::BroadcastGrab(AVornicTransformNode* Node, AVornicController* Controller, bool bGrabbed)
{
	if (!IsValid(Node))
	{
		return;
	}
	(bGrabbed ? Node->OnNodeGrabbed : Node->OnNodeReleased).Broadcast(Node, Controller);
	const UWorld* World = Node->GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr; IsValid(Events))
	{
		Events->OnNodeGrab.Broadcast(Node, Controller, bGrabbed);
	}
}

void AVornicEventManager::SetupNodeCollisionForEvents(AVornicTransformNode* Node, TArray<UPrimitiveComponent*>& OutComponents, bool bEnableOverlap)
{
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	TArray<AVornicTransformNode*> Queue{Node};
	// Breadth-first walk over the node and its descendants. The queue grows inside the loop, so it
	// is indexed; a range-based loop would break when the array is enlarged. Components are
	// appended to OutComponents, which is not cleared first.
	for (int32 Index = 0; Index < Queue.Num(); ++Index)
	{
		AVornicTransformNode* Current = Queue[Index];
		if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Current))
		{
			if (!Object->Is3DNodeCollisionSetup())
			{
				Object->Setup3DNodeCollision();
			}
			if (UPrimitiveComponent* Collision = Object->GetCollisionComponent())
			{
				OutComponents.Add(Collision);
				if (bEnableOverlap)
				{
					// Pawns overlap the collision component, while the mesh neither blocks nor
					// reports them.
					Collision->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
					if (UPrimitiveComponent* Mesh = Object->GetMeshComponent())
					{
						Mesh->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
					}
				}
			}
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Child : Current->GetChildren())
		{
			if (AVornicTransformNode* Live = Child.Get())
			{
				Queue.Add(Live);
			}
		}
	}
}

// User zones --------------------------------------------------------------------------------------

void AVornicEventManager::RegisterUserZone(const FString& Key, FVornicUserZoneCallback Callback)
{
	// Registering a key again replaces its earlier callback.
	UserZones.Add(LowerKey(Key), MoveTemp(Callback));
}

void AVornicEventManager::UnregisterUserZone(const FString& Key)
{
	UserZones.Remove(LowerKey(Key));
}

// Builds "A|B", or "A|B|enter" when Kind is "enter". The order of the GUIDs counts: B and A give a
// different key. The key depends only on its inputs, so peers naming the same pair arrive at the
// same one.
FString AVornicEventManager::UserZoneKey(const FVornicGUID& GuidA, const FVornicGUID& GuidB, const FString& Kind)
{
	FString Key = GuidA.Guid.ToString(EGuidFormats::DigitsWithHyphensLower) + TEXT("|") + GuidB.Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	if (!Kind.IsEmpty())
	{
		Key += TEXT("|") + Kind;
	}
	return Key;
}

void AVornicEventManager::TripUserZone(const FString& Key, AVornicController* Controller)
{
	if (!UserZones.Contains(LowerKey(Key)))
	{
		return;
	}
	// A peer's stand-in tripping a zone here is that peer's own to tell the room.
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	// A null controller counts as local, so its trip is sent. A proxy's trip is run here but not
	// sent, which keeps one crossing from being announced by several peers.
	if (Session && !(IsValid(Controller) && Controller->IsCollabProxy()))
	{
		Session->SendUserZone(Key);
	}
	RunUserZone(Key, Controller);
}

// The half of TripUserZone that sends nothing, so running a zone through it does not pass the trip
// on to the room.
void AVornicEventManager::RunUserZone(const FString& Key, AVornicController* Controller)
{
	const FVornicUserZoneCallback* Found = UserZones.Find(LowerKey(Key));
	if (!Found || !Found->IsBound())
	{
		return;
	}
	// A copy: the callback may unregister its own zone.
	const FVornicUserZoneCallback Callback = *Found;
	Callback.ExecuteIfBound(Controller);
}

// Platform data -----------------------------------------------------------------------------------

AVornicController* AVornicEventManager::GetDefaultPlayerController() const
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	AVornicController* Controller = nullptr;
	// In a networked game this is the host's controller. GetAuthGameMode returns null on a client,
	// so a client gets no controller here.
	if (GetNetMode() != NM_Standalone)
	{
		const AVornicViewerGameMode* GameMode = World->GetAuthGameMode<AVornicViewerGameMode>();
		Controller = GameMode ? GameMode->HostController.Get() : nullptr;
	}
	else
	{
		Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}
	// A controller on its way out answers as none.
	return IsValid(Controller) && !Controller->IsActorBeingDestroyed() ? Controller : nullptr;
}

FString AVornicEventManager::GetDeviceCategory() const
{
	const AVornicController* Controller = GetDefaultPlayerController();
	EDeviceCategory Category = Controller ? Controller->DeviceData.DeviceCategory : EDeviceCategory::eUnitialized;
	// Covers both a missing controller and one whose device data has not been filled in yet.
	if (Category == EDeviceCategory::eUnitialized)
	{
		Category = FVornicHardwareManager::Get()->GetDeviceCategory();
	}
	switch (Category)
	{
	case EDeviceCategory::eDesktopComputer:
		return TEXT("Desktop Computer");
	// Touch devices and standalone headsets share one answer, and any category not listed gives an
	// empty string.
	case EDeviceCategory::eTouchScreen:
	case EDeviceCategory::eStandaloneHMD:
		return TEXT("Standalone");
	default:
		return FString();
	}
}

FString AVornicEventManager::GetActiveMode() const
{
	const bool bTouchMode = FVornicHardwareManager::IsTouchScreenMode(false);
	if (const AVornicController* Controller = GetDefaultPlayerController())
	{
		// The order of these tests decides the answer: AR wins over VR, and VR over touch. A
		// touchscreen device in AR mode therefore answers "AR".
		if (Controller->GetViewerMode() == ENavigationMode::eAR)
		{
			return TEXT("AR");
		}
		if (Controller->IsVRMode())
		{
			return Controller->GetHandTrackingEnabled() ? TEXT("HandTracking") : TEXT("VR");
		}
		if (Controller->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen || bTouchMode)
		{
			return TEXT("Touchscreen");
		}
		return TEXT("Desktop");
	}
	// Without a controller only the hardware can be asked, so "AR" and "HandTracking" are never
	// given here and a standalone headset answers "VR".
	switch (FVornicHardwareManager::Get()->GetDeviceCategory())
	{
	case EDeviceCategory::eTouchScreen:
		return TEXT("Touchscreen");
	case EDeviceCategory::eStandaloneHMD:
		return TEXT("VR");
	default:
		return bTouchMode ? TEXT("Touchscreen") : TEXT("Desktop");
	}
}

bool AVornicEventManager::InCollaboration() const
{
	// A relay session counts as collaboration even where the engine's net mode is standalone.
	return GetNetMode() != NM_Standalone || UVornicCollabSceneSession::IsRelaySession(this);
}

FString AVornicEventManager::GetLanguage() const
{
	const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	return GameState ? GameState->GetSelectedWrittenLanguageTag() : FString();
}

// Re-priming --------------------------------------------------------------------------------------

void AVornicEventManager::RePrimeVariableWatchers()
{
	const UWorld* World = GetWorld();
	// The boolean-expression states re-evaluate and publish without firing the edge event nodes.
	for (TObjectIterator<UVornicDynamicStateBooleanExpression> It; It; ++It)
	{
		// TObjectIterator visits objects of every world loaded in the process, so each loop keeps
		// to the manager's own world.
		if (It->GetWorld() == World)
		{
			It->RePrime();
		}
	}
	for (TObjectIterator<UVornicDynamicStateBooleanExpressionLegacy> It; It; ++It)
	{
		if (It->GetWorld() == World)
		{
			It->RePrime();
		}
	}
	for (TObjectIterator<UVornicEventVarConditionChanged> It; It; ++It)
	{
		if (It->GetWorld() == World && !It->Condition.IsEmpty())
		{
			// The result is stored without firing the event, so a change that was already written
			// silently does not later pass for a fresh one.
			It->bLastResult = EvaluateCondition_Exprtk(It->Condition);
		}
	}
	for (TObjectIterator<AVornicVariableWriterNode> It; It; ++It)
	{
		if (It->GetWorld() == World)
		{
			It->OnVariableValueChanged();
		}
	}
	// Web pages hold a copy of the variables: values written silently reach them only here.
	for (TObjectIterator<UVornicWebPageBridgeComponent> It; It; ++It)
	{
		if (It->GetWorld() == World)
		{
			It->RefreshVariables();
		}
	}
}

// Network -----------------------------------------------------------------------------------------

void AVornicEventManager::Clients_TriggerSystem_Implementation(FVornicGUID SystemGuid)
{
	// An unknown GUID, or a system already destroyed, makes the call do nothing.
	if (UVornicEventResponseSystem* System = GetSystem(SystemGuid); IsValid(System))
	{
		System->RunClientHalves();
	}
}
