/*
 * Drives a loaded scene from scripted tests: it finds nodes by name, grabs, moves and taps them
 * with hand 0, sends keys and page presses, and reads back node, room and panel state. The calls
 * that return text share one convention: a leading "!" marks a refusal with its reason, and
 * anything else is the answer, often empty when there is nothing to tell. World, game state and
 * room clock are reached through EventManager. MoveHeld and LetGo need a node held by hand 0, and
 * they share the saved hand position with Grab. Page presses finish later: PressButton files a
 * ticket, and the page's reply or a timeout closes it through OnPressAnswered.
 */
#include "LuaHelpers/VornicLuaTest.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "GameFramework/PlayerInput.h"
#include "Interaction/VornicInteractionHandler.h"
#include "AI/VornicAiAgent.h"
#include "Components/SkeletalMeshComponent.h"
#include "EngineUtils.h"
#include "Managers/VornicDashboardSession.h"
#include "DEZ/VornicxAPI.h"
#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "Characters/VornicPlayerState.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicCollabPeerController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicUIManager.h"
#include "Collab/VornicCollab.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "Engine/Texture2D.h"
#include "TimerManager.h"
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GLuaTestOptions(TEXT("Diagnostics"), 130,
	{
		{TEXT("luatest"), nullptr, TEXT("run the scripted test driver of the scene")},
	});

namespace
{
	FString NoNode(const FString& Name)
	{
		return FString::Printf(TEXT("!no node named %s"), *Name);
	}

	// Empty text passes as well, so the caller checks the length itself.
	bool IsHexDigits(const FString& Text)
	{
		for (const TCHAR C : Text)
		{
			if (!FChar::IsHexDigit(C))
			{
				return false;
			}
		}
		return true;
	}
}

// Only the bare switch counts: -luatest turns the mode on, while a form with a value such as
// -luatest=1 does not match.
bool UVornicLuaTest::IsTestMode()
{
	return FParse::Param(FCommandLine::Get(), TEXT("luatest"));
}

// Finds a node by name, or by name plus the start of its guid when several nodes share the name.
// "Door#3fa9" looks up "Door" and returns the one whose guid begins with 3fa9. "Door#12" is taken
// whole as a name, because two digits are too few for a guid suffix. The result is null when no
// scene data is reachable or nothing matches.
AVornicTransformNode* UVornicLuaTest::FindNode(const FString& Name) const
{
	const AVornicEventManager* Events = EventManager.Get();
	const UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	if (!Data)
	{
		return nullptr;
	}
	FString Base = Name;
	FString Prefix;
	int32 Hash = INDEX_NONE;
	// The last '#' splits the text, so "A#1#beef" gives the name "A#1" and the suffix "beef". A
	// '#' in first place does not split, as it would leave an empty name.
	if (Name.FindLastChar(TEXT('#'), Hash) && Hash > 0)
	{
		const FString Suffix = Name.Mid(Hash + 1).ToLower();
		// 32 is the full length of a guid written as plain digits, so a longer suffix could never
		// be the start of one. A suffix that fails this test stays part of the name.
		if (Suffix.Len() >= 4 && Suffix.Len() <= 32 && IsHexDigits(Suffix))
		{
			Base = Name.Left(Hash);
			Prefix = Suffix;
		}
	}
	const TArray<AVornicTransformNode*> Found = Data->GetUObjectEntitiesByName(Base);
	if (Prefix.IsEmpty())
	{
		// Without a suffix nodes of the same name are not told apart: the first one in the data's
		// order is returned.
		return Found.Num() > 0 ? Found[0] : nullptr;
	}
	const UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(Events);
	for (AVornicTransformNode* Node : Found)
	{
		if (!IsValid(Node))
		{
			continue;
		}
		// The Digits format has no dashes and is lowered here to match the suffix, which was
		// lowered above.
		const FString Digits = Node->GetEntityGuid().Guid.ToString(EGuidFormats::Digits).ToLower();
		if (Digits.StartsWith(Prefix))
		{
			return Node;
		}
		// In a room the session has its own guid text for a node, so the suffix may begin either
		// guid. The dashes are taken out because the suffix never holds any.
		if (Room && Room->NodeGuid(Node).Replace(TEXT("-"), TEXT("")).StartsWith(Prefix, ESearchCase::IgnoreCase))
		{
			return Node;
		}
	}
	return nullptr;
}

AVornicController* UVornicLuaTest::LocalController() const
{
	const AVornicEventManager* Events = EventManager.Get();
	UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
	return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
}

// Null when any link is absent: no controller, no pawn, or a pawn of another class. The handler
// belongs to the pawn possessed at this moment, so callers ask for it on every call and do not
// keep it.
UVornicInteractionHandler* UVornicLuaTest::LocalHandler() const
{
	AVornicController* Controller = LocalController();
	AVornicCommonCharacter* Character = Controller ? Cast<AVornicCommonCharacter>(Controller->GetPawn()) : nullptr;
	return Character ? Character->InteractionHandler : nullptr;
}

// Gives null both for an empty hand and for a held node that is no longer valid, so callers treat
// the two alike.
AVornicTransformNode* UVornicLuaTest::HeldByTestHand(const UVornicInteractionHandler* Handler) const
{
	if (!Handler || !Handler->IsGrabbing(0))
	{
		return nullptr;
	}
	AVornicTransformNode* Node = Handler->GetGrabbed(0);
	return IsValid(Node) ? Node : nullptr;
}

// Moves hand 0, and on the desktop character the visible hand mesh too, to a world position in
// Unreal units. The hand stays there until RestoreHand, and without a local character nothing
// happens.
void UVornicLuaTest::PlaceHand(const FVector& Location)
{
	AVornicController* Controller = LocalController();
	AVornicCommonCharacter* Character = Controller ? Cast<AVornicCommonCharacter>(Controller->GetPawn()) : nullptr;
	USceneComponent* Grab = Character ? Character->GetGrabComponent(0) : nullptr;
	if (!Grab)
	{
		return;
	}
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Character);
	USceneComponent* MeshHand = Desktop ? Desktop->MeshHand : nullptr;
	// The pointer doubles as the mark that a position is already saved. Saving again on a second
	// move would make RestoreHand return the hand to a test position.
	if (!MovedGrabComponent.IsValid())
	{
		// The first placement remembers where the hand was; later ones only move it.
		MovedGrabComponent = Grab;
		// The transform is saved relative to the parent, so the restored hand sits correctly on
		// the character even if the character has moved meanwhile.
		SavedGrabTransform = Grab->GetRelativeTransform();
		MovedMeshHand = MeshHand;
		SavedMeshHandTransform = MeshHand ? MeshHand->GetRelativeTransform() : FTransform::Identity;
	}
	Grab->SetWorldLocation(Location);
	if (MeshHand)
	{
		MeshHand->SetWorldLocation(Location);
	}
}

// Does nothing when no hand was moved, so Grab and LetGo call it without asking first. A component
// destroyed since the move is skipped.
void UVornicLuaTest::RestoreHand()
{
	if (USceneComponent* Grab = MovedGrabComponent.Get())
	{
		Grab->SetRelativeTransform(SavedGrabTransform);
	}
	if (USceneComponent* MeshHand = MovedMeshHand.Get())
	{
		MeshHand->SetRelativeTransform(SavedMeshHandTransform);
	}
	// Clearing the pointers lets the next PlaceHand save a fresh position.
	MovedGrabComponent.Reset();
	MovedMeshHand.Reset();
}

// The checks Grab and Tap have in common: the node exists, interaction is allowed, and there is a
// character to act with. Empty text means both out parameters are set. After a refusal the node
// may be set while the handler is not, so callers look at the text before using either.
FString UVornicLuaTest::FindActable(const FString& Name, AVornicTransformNode*& OutNode, UVornicInteractionHandler*& OutHandler) const
{
	OutNode = FindNode(Name);
	if (!OutNode)
	{
		return NoNode(Name);
	}
	// The host may have switched clients' interaction off.
	const AVornicController* Controller = LocalController();
	// A missing controller passes this test and is caught below, since LocalHandler needs the
	// controller too.
	if (Controller && !Controller->IsInteractionEnabled())
	{
		return TEXT("!interaction is locked (the host has Clients interaction off)");
	}
	OutHandler = LocalHandler();
	return OutHandler ? FString() : TEXT("!there is no local character to act with");
}

FString UVornicLuaTest::Grab(const FString& Name)
{
	AVornicTransformNode* Node = nullptr;
	UVornicInteractionHandler* Handler = nullptr;
	const FString Refused = FindActable(Name, Node, Handler);
	if (!Refused.IsEmpty())
	{
		return Refused;
	}
	// This stands before RestoreHand, so that a refused second grab does not pull the hand away
	// from a node it is guiding along a sequence.
	if (HeldByTestHand(Handler))
	{
		return TEXT("!the test hand already holds something");
	}
	if (Node->IsIgnoringGrab() || !Node->GetPossibleResponder(TriggerChannel::Channel0))
	{
		return FString::Printf(TEXT("!%s is not grabbable"), *Name);
	}
	// A hold that ended without LetGo can leave the hand displaced, so each grab starts from the
	// hand's own place.
	RestoreHand();
	// A grab along a sequence follows the hand: the hand goes to the node first.
	for (UVornicActionComponent* Action : Node->GetActionComponents())
	{
		// Only a sequence action that belongs to this very node and has a sequence set counts. The
		// first one found is enough, as there is one hand to place.
		const UVornicActionGrabSequenceComponent* Rail = Cast<UVornicActionGrabSequenceComponent>(Action);
		if (IsValid(Rail) && Rail->GetOwner() == Node && Rail->GetSequence())
		{
			PlaceHand(AVornicTransformNode::ToUnrealUnits(Node->GetNodeGlobalLocation()));
			break;
		}
	}
	if (Handler->ScriptBeginGrab(0, Node))
	{
		return FString();
	}
	// A refused grab puts the hand back, so the failed attempt leaves no trace in its position.
	RestoreHand();
	return FString::Printf(TEXT("!grab of %s refused (held by someone else, or a mode blocks grabs)"), *Name);
}

// Moves the held node to a position in the scene's own units, the ones Locate prints. A node held
// along a sequence is moved through the hand, so its action decides where it ends up; any other
// node is shifted directly.
FString UVornicLuaTest::MoveHeld(double X, double Y, double Z)
{
	UVornicInteractionHandler* Handler = LocalHandler();
	AVornicTransformNode* Node = HeldByTestHand(Handler);
	if (!Node)
	{
		return TEXT("!the test hand holds nothing");
	}
	const FVector Current = AVornicTransformNode::ToUnrealUnits(Node->GetNodeGlobalLocation());
	const FVector Target = AVornicTransformNode::ToUnrealUnits(FVector(X, Y, Z));
	const FVornicOverlapData* Record = Handler->GetOverlapData(0);
	// The action recorded at the grab decides the way, not the actions the node happens to have.
	if (Record && Cast<UVornicActionGrabSequenceComponent>(Record->HeldAction.Get()))
	{
		PlaceHand(Target);
		return FString();
	}
	if (USceneComponent* Base = Node->GetBaseComponent())
	{
		// The base component is shifted by the difference instead of being set to the target,
		// which keeps its offset from the node's reported location. With the node at X 100, its
		// base at 110 and a target of 150, the base goes to 160.
		Base->SetWorldLocation(Base->GetComponentLocation() + (Target - Current));
	}
	return FString();
}

FString UVornicLuaTest::LetGo()
{
	UVornicInteractionHandler* Handler = LocalHandler();
	if (!HeldByTestHand(Handler))
	{
		return TEXT("!the test hand holds nothing");
	}
	if (Handler->IsGrabbing(0))
	{
		Handler->EndGrab(0);
	}
	Handler->ReleaseScriptOverlap(0);
	// The hand goes back only after the grab has ended; moved earlier, it would take a node held
	// along a sequence with it.
	RestoreHand();
	return FString();
}

FString UVornicLuaTest::Tap(const FString& Name)
{
	AVornicTransformNode* Node = nullptr;
	UVornicInteractionHandler* Handler = nullptr;
	const FString Refused = FindActable(Name, Node, Handler);
	if (!Refused.IsEmpty())
	{
		return Refused;
	}
	// Taps are looked up on the handler's current trigger channel, whereas grabs are looked up on
	// Channel0. A node can therefore be tappable without being grabbable, and the other way round.
	if (!Node->GetPossibleResponder(Handler->GetTriggerChannel()))
	{
		return FString::Printf(TEXT("!%s has nothing to tap (no trigger on it or its parents)"), *Name);
	}
	return Handler->ScriptTap(0, Node) ? FString() : FString::Printf(TEXT("!tap of %s refused (the hand is mid-click)"), *Name);
}

// One node name per line. The text is empty both when nothing is held and when there is no local
// character.
FString UVornicLuaTest::Held()
{
	const UVornicInteractionHandler* Handler = LocalHandler();
	if (!Handler)
	{
		return FString();
	}
	TArray<FString> Names;
	for (const AVornicTransformNode* Node : Handler->GetHeldNodes())
	{
		if (IsValid(Node))
		{
			Names.Add(Node->GetNodeName());
		}
	}
	return FString::Join(Names, TEXT("\n"));
}

// The line is dropped when tracing is off. The answer is empty either way, so a script behaves the
// same with and without a trace.
FString UVornicLuaTest::Trace(const FString& Line)
{
	if (VornicCollab::IsTracing())
	{
		VornicCollab::Trace(Line);
	}
	return FString();
}

// Sends a single press or release to the local controller. The two are separate calls, so a key
// sent with bDown stays down until a second call releases it.
FString UVornicLuaTest::Key(const FString& KeyName, bool bDown)
{
	const FKey Pressed(*KeyName);
	if (KeyName.IsEmpty() || !Pressed.IsValid())
	{
		return FString::Printf(TEXT("!no key named %s"), *KeyName);
	}
	AVornicController* Controller = LocalController();
	if (!Controller)
	{
		return TEXT("!no local player");
	}
	// A press carries the value 1 on the first axis and a release carries 0, with a sixtieth of a
	// second as the frame time.
	FInputKeyParams Params(Pressed, bDown ? FVector(1.0, 0.0, 0.0) : FVector::ZeroVector, 1.0f / 60.0f, 0);
	Params.Event = bDown ? IE_Pressed : IE_Released;
	Controller->InputKey(Params);
	return FString();
}

// Three numbers separated by tabs, in the units MoveHeld takes, so a test can read a position, add
// to it and pass it back.
FString UVornicLuaTest::Locate(const FString& Name)
{
	const AVornicTransformNode* Node = FindNode(Name);
	if (!Node)
	{
		return NoNode(Name);
	}
	const FVector At = Node->GetNodeGlobalLocation();
	return FString::Printf(TEXT("%.6f\t%.6f\t%.6f"), At.X, At.Y, At.Z);
}

// Answers "1" or "0" from the component that sits on Channel0, which must itself be a plain or a
// sequence grab. Grab asks for a possible responder instead, so the two can differ.
FString UVornicLuaTest::Grabbable(const FString& Name)
{
	const AVornicTransformNode* Node = FindNode(Name);
	if (!Node)
	{
		return NoNode(Name);
	}
	const UVornicActionComponent* Action = Node->GetInteractionComponent(TriggerChannel::Channel0);
	const bool bGrab = IsValid(Action) && (Action->IsA<UVornicActionGrabComponent>() || Action->IsA<UVornicActionGrabSequenceComponent>());
	return !Node->IsIgnoringGrab() && bGrab ? TEXT("1") : TEXT("0");
}

// Gives four facts on one line, separated by tabs: simulated physics, collision, whether the image
// TexFile is the diffuse texture shown, and the writer colour. A colliding node with no matching
// image and no writer reads sim=0, col=1, tex=0, wrc=-.
FString UVornicLuaTest::Facts(const FString& Name, const FString& TexFile)
{
	AVornicTransformNode* Node = FindNode(Name);
	if (!Node)
	{
		return NoNode(Name);
	}
	const int32 Sim = Node->IsNodeSimulatingPhysics() ? 1 : 0;
	const int32 Col = Node->RepProperties.bCollisionEnabled ? 1 : 0;
	int32 Tex = 0;
	const UWorld* World = Node->GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node);
	AVornicMaterial* Material = Object ? Object->GetMaterial() : nullptr;
	// tex stays 0 when any of these is missing, so 0 can also mean that the comparison was not
	// possible.
	if (IsValid(Material) && Material->BasicMaterial && State && State->GetVornicData() && !TexFile.IsEmpty())
	{
		// The package's images lie in the folder named after the package file, beside it.
		const FString Package = GameInstance && GameInstance->RunData.IsValid() ? GameInstance->RunData->Scene : FString();
		// For the package Scenes/Room.pkg and the file Wall.png this gives Scenes/Room/Wall.png.
		FString Path = FPaths::Combine(FPaths::GetPath(Package), FPaths::GetBaseFilename(Package), TexFile);
		FPaths::NormalizeFilename(Path);
		const UTexture* Shown = Material->BasicMaterial->GetTextureOverride(TEXT("DiffuseTexture"));
		const UTexture2D* Image = State->GetVornicData()->GetImage(Path).Texture;
		// The texture objects are compared, not their pixels, so the same picture loaded as
		// another texture gives 0. The first test keeps two null textures from counting as a
		// match.
		Tex = Shown && Shown == static_cast<const UTexture*>(Image) ? 1 : 0;
	}
	// The dash marks a node that is not a variable writer, so it cannot be confused with black,
	// which reads 0.00,0.00,0.00.
	FString Writer = TEXT("-");
	if (const AVornicVariableWriterNode* WriterNode = Cast<AVornicVariableWriterNode>(Node))
	{
		const FLinearColor Color = WriterNode->GetColor();
		Writer = FString::Printf(TEXT("%.2f,%.2f,%.2f"), Color.R, Color.G, Color.B);
	}
	return FString::Printf(TEXT("sim=%d\tcol=%d\ttex=%d\twrc=%s"), Sim, Col, Tex, *Writer);
}

// Only the latest reply is kept; each call replaces the one before.
FString UVornicLuaTest::Reply(const FString& Json)
{
	ReplyText = Json;
	return FString();
}

// Runs Code once after a delay and returns the number of the lineage it runs in, as text. A
// follower is refused; a host or solo clock may start a chain.
FString UVornicLuaTest::ChainAfter(double Seconds, const FString& Code)
{
	AVornicEventManager* Events = EventManager.Get();
	UVornicRoomClock* Clock = IsValid(Events) ? Events->RoomClock : nullptr;
	UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
	if (!Clock || !World)
	{
		return TEXT("!no scene loaded");
	}
	if (Clock->Mode == UVornicRoomClock::Follower)
	{
		return TEXT("!only the room host or a solo viewer starts a test chain");
	}
	// The chain's steps run in a lineage of their own, numbered on the host.
	const UVornicRoomClock::FLineageScope Chain(Events, false, true);
	// The number is read, and the step is bound below, while the scope is still alive, so both
	// belong to the new lineage.
	const int32 Number = Clock->Lineage;
	// The step does not run if this object is gone by then. The event manager is looked up again
	// because the scene may have ended during the delay.
	TDelegate<void()> Step = TDelegate<void()>::CreateWeakLambda(this, [this, Code] {
		if (AVornicEventManager* Live = EventManager.Get())
		{
			Live->RunLuaScript(Code);
		}
	});
	FTimerHandle Handle;
	// The timer manager clears a timer whose rate is zero or less instead of firing it, hence the
	// lower bound. Delays of 0, NaN and infinity all become 0.01, 2.5 stays as it is, and 5e7 is
	// cut to 1000000 in the next line.
	const double Delay = FMath::IsFinite(Seconds) ? FMath::Max(Seconds, 0.01) : 0.01;
	World->GetTimerManager().SetTimer(Handle, UVornicRoomClock::Bind(Events, MoveTemp(Step)), static_cast<float>(FMath::Min(Delay, 1.0e6)), false);
	return FString::FromInt(Number);
}

// A mode that is neither host nor follower reads as "solo".
FString UVornicLuaTest::ClockMode()
{
	const AVornicEventManager* Events = EventManager.Get();
	const UVornicRoomClock* Clock = IsValid(Events) ? Events->RoomClock : nullptr;
	if (!Clock)
	{
		return TEXT("!no scene loaded");
	}
	return Clock->Mode == UVornicRoomClock::Host ? TEXT("host") : Clock->Mode == UVornicRoomClock::Follower ? TEXT("follower") : TEXT("solo");
}

// The room -------------------------------------------------------------------------------------------

namespace
{
	// The world's room session while it is in a room (not left or ended).
	UVornicCollabSceneSession* RoomOf(const AVornicEventManager* Events)
	{
		UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Events);
		return Session && !Session->IsLeft() ? Session : nullptr;
	}

	UVornicUIManager* UIManagerOf(const AVornicEventManager* Events)
	{
		const UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		return GameInstance ? GameInstance->GetUIManager() : nullptr;
	}
}

// "retrying" covers the whole time in a room during which the socket is not open.
FString UVornicLuaTest::RoomStatus()
{
	const UVornicCollabSceneSession* Room = RoomOf(EventManager.Get());
	return !Room ? TEXT("off") : Room->IsSocketOpen() ? TEXT("connected") : TEXT("retrying");
}

// One line per participant with id, name and role separated by tabs. The own line comes first and
// the others follow by rising id: with own id 7 and peers 9 and 2 the order is 7, 2, 9. The text
// is empty outside a room and while the own id is still -1.
FString UVornicLuaTest::Peers()
{
	const AVornicEventManager* Events = EventManager.Get();
	const UVornicCollabSceneSession* Room = RoomOf(Events);
	if (!Room || Room->MyPeerId == -1)
	{
		return FString();
	}
	const UVornicCollabManager* Collab = UVornicCollabManager::Get(Events);
	// The loop below covers peer controllers, so the own name is taken from the launch data and
	// the own role from the session.
	const FString OwnName = Collab && Collab->CurrentLaunch.IsSet() ? Collab->CurrentLaunch->DisplayName : FString();
	TArray<TPair<int32, FString>> Lines;
	for (TActorIterator<AVornicCollabPeerController> It(Events->GetWorld()); It; ++It)
	{
		const AVornicCollabPeerController* Peer = *It;
		const AVornicPlayerState* State = IsValid(Peer) ? Cast<AVornicPlayerState>(Peer->PlayerState) : nullptr;
		// A peer without a player state or an id is left out until it has both.
		if (State && Peer->CollabPeerId != -1)
		{
			Lines.Emplace(Peer->CollabPeerId,
				FString::Printf(TEXT("%d\t%s\t%s"), Peer->CollabPeerId, *State->GetPlayerName(), State->bIsHost ? TEXT("host") : TEXT("client")));
		}
	}
	// The order in which actors are iterated says nothing about ids, and sorting gives tests a
	// stable text to compare.
	Lines.StableSort([](const TPair<int32, FString>& A, const TPair<int32, FString>& B) { return A.Key < B.Key; });
	TArray<FString> Out;
	Out.Add(FString::Printf(TEXT("%d\t%s\t%s"), Room->MyPeerId, *OwnName, Room->bIsRoomHost ? TEXT("host") : TEXT("client")));
	for (const TPair<int32, FString>& Line : Lines)
	{
		Out.Add(Line.Value);
	}
	return FString::Join(Out, TEXT("\n"));
}

FString UVornicLuaTest::ClientsInteraction(bool bOn)
{
	UVornicCollabSceneSession* Room = RoomOf(EventManager.Get());
	if (!Room || !Room->bIsRoomHost)
	{
		return TEXT("!only the room host can switch Clients interaction");
	}
	// Both permissions are set in one call, so the current microphone setting is passed along to
	// leave it unchanged.
	Room->SetPermission(bOn, Room->bPermMic);
	return FString();
}

// Goes back to the main menu. A host ends the session for everyone on the way, while a client only
// leaves it.
FString UVornicLuaTest::Home()
{
	AVornicEventManager* Events = EventManager.Get();
	UVornicCollabSceneSession* Room = RoomOf(Events);
	if (!Room)
	{
		return TEXT("!not in a room");
	}
	FVornicxAPI::Get().ShutDownxAPI();
	if (Room->bIsRoomHost)
	{
		Room->EndSessionForAll(EVornicCollabEndReason::Ended);
	}
	else
	{
		Room->LeaveSession();
	}
	UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
	if (UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr)
	{
		// This comes last because it travels away from the world, and by then the session has been
		// told to end or to leave.
		GameInstance->ReturnToMainMenu();
	}
	return FString();
}

// "1" means the agent was found and told to drop its connection, not that the agent has noticed
// the loss.
FString UVornicLuaTest::AiSilence(const FString& AgentName)
{
	const AVornicEventManager* Events = EventManager.Get();
	const UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	AVornicAiAgent* Agent = State ? State->GetAiAgent(AgentName) : nullptr;
	if (!IsValid(Agent))
	{
		return TEXT("!no AI agent named ") + AgentName;
	}
	Agent->DropConnectionSilentlyForTest();
	return TEXT("1");
}

// Empty both when there is no notice and when there is no UI manager to ask.
FString UVornicLuaTest::Notice()
{
	const UVornicUIManager* UI = UIManagerOf(EventManager.Get());
	return UI ? UI->GetConnectionNotice() : FString();
}

// Returns how many message boxes were really dismissed, so a box that could not be is not counted.
// Without a UI manager the answer is "0".
FString UVornicLuaTest::DismissMessages()
{
	UVornicUIManager* UI = UIManagerOf(EventManager.Get());
	int32 Closed = 0;
	if (UI)
	{
		for (const FGuid& Guid : UI->GetMessageBoxGuids())
		{
			Closed += UI->DismissMessage(Guid) ? 1 : 0;
		}
	}
	return FString::FromInt(Closed);
}

// Page presses ---------------------------------------------------------------------------------------

FString UVornicLuaTest::JsString(const FString& Text)
{
	// JSON's escaping, and the line and paragraph separators, which a JavaScript string cannot hold.
	const FString Escaped = UVornicDashboardSession::JsonEscape(Text).Replace(TEXT("\u2028"), TEXT("\\u2028")).Replace(TEXT("\u2029"), TEXT("\\u2029"));
	// The quotes are part of the result, so it goes into a script as a complete string literal
	// with no quotes around it there.
	return TEXT("\"") + Escaped + TEXT("\"");
}

// Starts a press of a button on the panel's page, named by its id or its label. Empty text only
// means the script was sent; whether the button was found arrives later through OnPressAnswered.
FString UVornicLuaTest::PressButton(const FString& PanelName, const FString& ButtonId)
{
	AVornicTransformNode* Node = FindNode(PanelName);
	if (!Node)
	{
		return NoNode(PanelName);
	}
	UVornicWebPageBridgeComponent* Bridge = UVornicWebPageBridgeComponent::FindOn(Node);
	if (!Bridge || !Bridge->HasLoadedPage())
	{
		return FString::Printf(TEXT("!%s has no page loaded"), *PanelName);
	}
	PressCount = PressCount < MAX_int32 ? PressCount + 1 : PressCount;
	// The ticket travels to the page and back, so several presses can wait at once, even for the
	// same button.
	const FString Ticket = FString::Printf(TEXT("p%d"), PressCount);
	// The press is filed before the script runs, so that even an immediate answer finds its entry.
	// The owner is fixed here because PressOwner may have changed when the answer comes.
	PendingPresses.Add(Ticket, FPendingPress{PressOwner, PanelName, ButtonId});
	// Binding again replaces the earlier handler, which loses nothing: the ticket, not the
	// handler, tells the presses apart.
	Bridge->OnTestPressed.BindWeakLambda(this, [this](const FString& Answered, bool bFound) { HandlePagePress(Answered, bFound); });
	// Looks for the id first, then for the first clickable element whose trimmed text or value
	// equals it, and reports '0' if there is none. Otherwise it sends pointer down, mouse down,
	// pointer up, mouse up and click at the element's centre, and reports '1'. The two %s take the
	// id and the ticket as finished literals. As this is a format string, a percent sign added to
	// the script must be doubled.
	static const TCHAR* const Page =
		TEXT("(function(){var id=%s,t=%s,b=window.ue&&window.ue.vornicpage;var el=document.getElementById(id)||[].slice.call(document.querySelectorAll('button,a,[onclick],input[type=button],input[type=submit]')).filter(function(x){return (x.textContent||x.value||'').trim()===id;})[0];if(!el){if(b)b.testpressed(t,'0');return;}var r=el.getBoundingClientRect();var o={bubbles:true,cancelable:true,view:window,clientX:r.left+r.width/2,clientY:r.top+r.height/2,button:0,pointerId:1,pointerType:'mouse',isPrimary:true};[['pointerdown',1],['mousedown',1],['pointerup',0],['mouseup',0],['click',0]].forEach(function(t){o.buttons=t[1];var ev=t[0].indexOf('pointer')===0?new PointerEvent(t[0],o):new MouseEvent(t[0],o);ev.__vornicUser=true;el.dispatchEvent(ev);});if(b)b.testpressed(t,'1');})();");
	Bridge->RunPageScript(FString::Printf(Page, *JsString(ButtonId), *JsString(Ticket)));
	// A page that never answers (no bridge object, closed, a script error) does not keep the press
	// waiting for ever.
	if (UWorld* World = Node->GetWorld())
	{
		FTimerHandle Unused;
		World->GetTimerManager().SetTimer(Unused, FTimerDelegate::CreateWeakLambda(this, [this, Ticket] {
			// A press already answered has left the map, so the timer then finds nothing, and its
			// handle need not be kept to cancel it.
			if (const FPendingPress* Press = PendingPresses.Find(Ticket))
			{
				// The text is built before AnswerPress runs, as that call removes the entry Press
				// points to.
				AnswerPress(Ticket, FString::Printf(TEXT("%s did not answer the press of %s"), *Press->PanelName, *Press->ButtonId), TEXT("no answer"));
			}
		}), PressTimeoutSeconds, false);
	}
	return FString();
}

// An answer with an unknown ticket is ignored, for example one that arrives after the timeout has
// already closed the press.
void UVornicLuaTest::HandlePagePress(const FString& Ticket, bool bFound)
{
	const FPendingPress* Press = PendingPresses.Find(Ticket);
	if (!Press)
	{
		return;
	}
	AnswerPress(Ticket, bFound ? FString() : FString::Printf(TEXT("%s has no button with id or label %s"), *Press->PanelName, *Press->ButtonId),
		bFound ? TEXT("pressed") : TEXT("no such button"));
}

// Both ways to end a press, the page's answer and the timeout, come through here. Result is empty
// for success and holds the reason otherwise, while Outcome is only for the trace.
void UVornicLuaTest::AnswerPress(const FString& Ticket, const FString& Result, const TCHAR* Outcome)
{
	FPendingPress Press;
	// Taking the entry out first means a press is answered once at most. The copy also stays valid
	// if the listener starts another press and so changes the map.
	if (!PendingPresses.RemoveAndCopyValue(Ticket, Press))
	{
		return;
	}
	if (VornicCollab::IsTracing())
	{
		VornicCollab::Trace(FString::Printf(TEXT("test PressButton %s %s -> %s"), *Press.PanelName, *Press.ButtonId, Outcome));
	}
	// Counted after the removal, so the press just answered is not included: an owner with three
	// presses waiting is told 2, then 1, then 0.
	const int32 Waiting = PressesWaiting(Press.Owner);
	OnPressAnswered.ExecuteIfBound(Press.Owner, Result, Waiting);
}

int32 UVornicLuaTest::PressesWaiting(int64 Owner) const
{
	int32 Count = 0;
	for (const TPair<FString, FPendingPress>& Entry : PendingPresses)
	{
		Count += Entry.Value.Owner == Owner ? 1 : 0;
	}
	return Count;
}

// Reads the alpha, 0 to 255, of the page shown on the panel at U, V. A dash means the browser has
// no value for that point.
FString UVornicLuaTest::PanelAlpha(const FString& PanelName, double U, double V)
{
	AVornicTransformNode* Node = FindNode(PanelName);
	if (!Node)
	{
		return NoNode(PanelName);
	}
	TArray<AActor*> Attached;
	// The list is reset first and holds only actors attached directly to the node, not those
	// attached further down.
	Node->GetAttachedActors(Attached, true, false);
	for (AActor* Actor : Attached)
	{
		const AVornicInteractivePanelGUIActor* Panel = Cast<AVornicInteractivePanelGUIActor>(Actor);
		UVornicWebBrowser* Browser = IsValid(Panel) && Panel->PanelWidget ? Panel->PanelWidget->Browser : nullptr;
		if (Browser)
		{
			const TOptional<uint8> Alpha = Browser->GetAlphaAt(FVector2D(U, V));
			return Alpha.IsSet() ? FString::FromInt(Alpha.GetValue()) : TEXT("-");
		}
	}
	return FString::Printf(TEXT("!%s has no page"), *PanelName);
}
