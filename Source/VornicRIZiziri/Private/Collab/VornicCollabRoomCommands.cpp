// Console commands for the room of a lobby's session, so that scripts (-ExecCmds=, -ConsoleStdin) can
// start the session as the host's start button does, read the room, and change nodes of the scene
// the way the scene tools do (the room learns of each change):
//   vornic.Collab.StartSession                  the host starts the lobby's session with its package
//   vornic.Collab.Mode <desktop|vr|mr>          how this user enters the session (as the lobby's picker)
//   vornic.Collab.Room                          logs the room on one line: whether it runs, this
//                                               machine's role and peer id, whether it caught up,
//                                               and the peers by name and peer id
//   vornic.Collab.Node <name>                   logs the node of that name in the main scene: shown or
//                                               not, and its place relative to the scene's document
//                                               (the document's units, two decimals)
//   vornic.Collab.MoveNode <name> <dx> <dy> <dz> moves the node by that many centimetres of the world
//   vornic.Collab.ShowNode <name> <0|1>         hides or shows the node
//   vornic.Collab.View [<x> <y> <z> <yaw>]       puts this user's eyes at that world place (cm), facing
//                                               that way (degrees), and logs the view the pose stream
//                                               carries (with a headset, the hands too)
//   vornic.Collab.Avatar <name>                 logs where the avatar of that peer stands and faces and
//                                               where its hands, beams or tracked wrists are
//   vornic.Collab.Tap <name>                    taps the node as a pointer does (its logic runs, the room
//                                               is told)
//   vornic.Collab.Grab <name> <1|0>             picks the node up or lets it go, as a hand does
//   vornic.Collab.Carry <name> <dx> <dy> <dz>   moves a node this user holds (the carry stream sends it)
//   vornic.Collab.Throw <name> <v...> <w...>    lets go of a held body with a linear (cm/s) and an
//                                               angular (degrees/s) velocity, as a throwing hand does
//   vornic.Collab.Body <name>                   logs the node with whether its body moves and how fast
//   vornic.Collab.Beam <0|1>                    shows or hides this user's pointer beam
//   vornic.Collab.Draw <x y z> <x y z> ...      draws a stroke through those world points (cm)
//   vornic.Collab.Strokes                       logs every stroke of the scene by its points
//   vornic.Collab.Page <name>                   logs whether the web panel node's page has loaded
//   vornic.Collab.ClickPage <name> <x> <y>      clicks the node's page at that pixel, as a pointer does
//   vornic.Collab.Variable <name>               logs the scene variable's value, quoted and escaped
//   vornic.Collab.AwaitTranscript <peer>        waits, as an agent's listening logic does, for the
//                                               transcript of that peer's next speech and logs it
//   vornic.Collab.Copy <name>                   copies the node as the scene-building tool does and
//                                               logs the copy's room GUID (commands that name a node
//                                               take a room GUID too)
//   vornic.Collab.LogicGrab <name> <grabbable> <ignored>
//                                               scene logic makes the node grabbable or not (1|0) and
//                                               ignores grabs of it or not (1|0)
//   vornic.Collab.Grabbing <name>               logs whether the node is grabbable and ignores grabs
//   vornic.Collab.WatchHovers <name>            logs every hover that begins or ends on the node, with
//                                               the hovering user, from now on
//   vornic.Collab.Hover <name> <1|0>            this user's pointer begins (1) or ends (0) hovering
//                                               the node (the room hears of it where the node's hover
//                                               is watched)
//   vornic.Collab.Sequence <name> [<frame>]     logs the sequence of that name (its frame, whether it
//                                               plays); with a frame, puts it there first
//   vornic.Collab.Rail <name> <sequence|none> [<frame>]
//                                               gives the node another grab rail, as scene logic does;
//                                               with a frame, the old rail first moves to that frame,
//                                               as carrying the node along it does
//   vornic.Collab.HandSequence <sequence> <1|0> [<frame>]
//                                               this user's hand starts (1) or stops (0) driving the
//                                               sequence, as a hand holding a node with an attach
//                                               sequence does; with a frame, the hand leaves it there
#include "Actions/VornicActionComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Characters/VornicVRActor.h"
#include "Characters/VornicVRCharacter.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicData.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalCollabController.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "IWebBrowserWindow.h"
#include "MotionControllerComponent.h"
#include "SWebBrowser.h"
#include "SceneNodes/VornicInteractivePanelNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "Data/VornicPackage.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicNewStroke.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicRoomCommands, Log, All);

namespace VornicCollabRoomCommands
{
	const UVornicPackage* MainPackageOf(const UWorld* World)
	{
		const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		const UVornicData* Data = State ? State->GetVornicData() : nullptr;
		return Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	}

	// The main scene's first live node of that name (case ignored); the document node itself is none.
	AVornicTransformNode* FindNamedNode(const UWorld* World, const FString& Name)
	{
		const UVornicPackage* Package = MainPackageOf(World);
		if (!Package)
		{
			return nullptr;
		}
		for (const TPair<FVornicGUID, FVornicEntityRef>& Entry : Package->GetEntities())
		{
			AVornicTransformNode* Node = Cast<AVornicTransformNode>(Entry.Value.GetUObject());
			if (IsValid(Node) && !Node->IsActorBeingDestroyed() && !Node->IsA<AVornicDocumentNode>() && Node->GetBaseComponent()
				&& Node->GetNodeName().Equals(Name, ESearchCase::IgnoreCase))
			{
				return Node;
			}
		}
		return nullptr;
	}

	// A node named by the command's first argument, or a warning.
	AVornicTransformNode* NodeArgument(const TArray<FString>& Args, const UWorld* World, int32 NumArgs, const TCHAR* Usage)
	{
		if (Args.Num() < NumArgs)
		{
			UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: %s"), Usage);
			return nullptr;
		}
		// A room GUID names a node as the room does (a user's copy, say); else the name.
		const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
		FGuid Parsed;
		AVornicTransformNode* Node = Session && FGuid::Parse(Args[0], Parsed) ? Session->FindNode(Args[0]) : FindNamedNode(World, Args[0]);
		if (!Node)
		{
			UE_LOG(LogVornicRoomCommands, Warning, TEXT("Node %s missing"), *Args[0]);
		}
		return Node;
	}

	// Two decimals, never "-0.00": both machines print one place alike.
	double Hundredths(double Value)
	{
		return FMath::RoundToDouble(Value * 100.0) / 100.0 + 0.0;
	}

	// "Node <name> shown=<0|1> at <x>,<y>,<z> held=<0|1> glow=<0|1>": the place relative to the main
	// document node, in the document's units, whether another user of the room holds it and whether
	// it glows.
	FString DescribeNode(const UWorld* World, const AVornicTransformNode& Node)
	{
		FVector At = Node.GetBaseComponent()->GetComponentLocation();
		const UVornicPackage* Package = MainPackageOf(World);
		if (const AVornicDocumentNode* Document = Package ? Package->GetDocumentNode() : nullptr; IsValid(Document) && Document->GetBaseComponent())
		{
			At = Document->GetBaseComponent()->GetComponentTransform().InverseTransformPosition(At);
		}
		const UVornicCollabSceneSession* Session = World ? World->GetSubsystem<UVornicCollabSceneSession>() : nullptr;
		return FString::Printf(TEXT("Node %s shown=%d at %.2f,%.2f,%.2f held=%d glow=%d"), *Node.GetNodeName(), Node.IsVisible(true) ? 1 : 0,
			Hundredths(At.X), Hundredths(At.Y), Hundredths(At.Z), Session && Session->IsNodeHeldByPeer(&Node) ? 1 : 0, Node.IsNodeGlowing() ? 1 : 0);
	}

	// "Room none" or "Room active=<0|1> host=<0|1> peer=<id> caught-up=<0|1>: Name#peer, ..." with
	// the peers in the order of their ids.
	FString DescribeRoom(const UVornicCollabSceneSession* Session)
	{
		if (!Session || !Session->bHasTicket)
		{
			return TEXT("Room none");
		}
		FString Line = FString::Printf(TEXT("Room active=%d host=%d peer=%d caught-up=%d:"), Session->bActive ? 1 : 0, Session->bIsRoomHost ? 1 : 0,
			Session->MyPeerId, Session->bIsRoomHost || Session->bCaughtUp ? 1 : 0);
		TArray<int32> Ids;
		Session->Peers.GetKeys(Ids);
		Ids.Sort();
		bool bFirst = true;
		for (const int32 Id : Ids)
		{
			// Only peers with a stand-in are in the room.
			if (Id == Session->MyPeerId || !Session->GetUserByPeerId(Id))
			{
				continue;
			}
			Line += bFirst ? TEXT(" ") : TEXT(", ");
			bFirst = false;
			Line += FString::Printf(TEXT("%s#%d"), *Session->Peers[Id].Peer.Name, Id);
		}
		return Line;
	}

	UVornicCollabSceneSession* SessionOf(UWorld* World)
	{
		return World ? World->GetSubsystem<UVornicCollabSceneSession>() : nullptr;
	}

	bool ParseNumber(const FString& Text, double& Out)
	{
		if (!Text.IsNumeric())
		{
			return false;
		}
		Out = FCString::Atod(*Text);
		return FMath::IsFinite(Out);
	}

	FAutoConsoleCommandWithWorldAndArgs StartSessionCommand(TEXT("vornic.Collab.StartSession"),
		TEXT("The host starts the lobby's session with the lobby's package"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>&, UWorld* World) {
			UVornicCollabManager* Manager = UVornicCollabManager::Get(World);
			if (!Manager || !Manager->IsInLobby() || !Manager->bIsHost || Manager->Model.Guid.IsEmpty())
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Only the host of a lobby with a package starts its session"));
				return;
			}
			if (Manager->bLanguagesLoading || Manager->bRequestInFlight)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("The lobby is still busy (languages or a request): try again"));
				return;
			}
			if (!Manager->CurrentLaunchKey.IsEmpty())
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("The session runs already"));
				return;
			}
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Starting the session with package %s"), *Manager->Model.Guid);
			Manager->StartSession();
		}));

	FAutoConsoleCommandWithWorldAndArgs ModeCommand(TEXT("vornic.Collab.Mode"),
		TEXT("Chooses how this user enters the lobby's session, as the lobby's mode picker does: vornic.Collab.Mode <desktop|vr|mr>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			UVornicCollabManager* Manager = UVornicCollabManager::Get(World);
			if (Args.Num() < 1 || !(Args[0].Equals(TEXT("desktop"), ESearchCase::IgnoreCase) || Args[0].Equals(TEXT("vr"), ESearchCase::IgnoreCase)
									 || Args[0].Equals(TEXT("mr"), ESearchCase::IgnoreCase)))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.Mode <desktop|vr|mr>"));
				return;
			}
			if (!Manager)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("No collaboration here"));
				return;
			}
			Manager->JoinMode = UVornicNewPortalCollabController::JoinModeOf(Args[0]);
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Session mode %s"), *Args[0].ToLower());
		}));

	FAutoConsoleCommandWithWorldAndArgs RoomCommand(TEXT("vornic.Collab.Room"), TEXT("Logs the room of this world's session"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>&, UWorld* World) {
			UE_LOG(LogVornicRoomCommands, Log, TEXT("%s"), *DescribeRoom(SessionOf(World)));
		}));

	FAutoConsoleCommandWithWorldAndArgs NodeCommand(TEXT("vornic.Collab.Node"), TEXT("Logs a node of the scene: vornic.Collab.Node <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			if (const AVornicTransformNode* Node = NodeArgument(Args, World, 1, TEXT("vornic.Collab.Node <name>")))
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("%s"), *DescribeNode(World, *Node));
			}
		}));

	FAutoConsoleCommandWithWorldAndArgs MoveNodeCommand(TEXT("vornic.Collab.MoveNode"),
		TEXT("Moves a node of the scene and tells the room: vornic.Collab.MoveNode <name> <dx> <dy> <dz> (centimetres)"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			const TCHAR* const Usage = TEXT("vornic.Collab.MoveNode <name> <dx> <dy> <dz>");
			AVornicTransformNode* Node = NodeArgument(Args, World, 4, Usage);
			FVector By;
			if (!Node || !ParseNumber(Args[1], By.X) || !ParseNumber(Args[2], By.Y) || !ParseNumber(Args[3], By.Z))
			{
				if (Node)
				{
					UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: %s"), Usage);
				}
				return;
			}
			FTransform Where = Node->GetBaseComponent()->GetComponentTransform();
			Where.AddToTranslation(By);
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetNodeTransform_Internal(Where, false, true);
			if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World))
			{
				Session->NotifySceneBuildMove(Node, true);
			}
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Moved: %s"), *DescribeNode(World, *Node));
		}));

	FAutoConsoleCommandWithWorldAndArgs ShowNodeCommand(TEXT("vornic.Collab.ShowNode"),
		TEXT("Hides (0) or shows (1) a node of the scene and tells the room: vornic.Collab.ShowNode <name> <0|1>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 2, TEXT("vornic.Collab.ShowNode <name> <0|1>"));
			if (!Node || (Args[1] != TEXT("0") && Args[1] != TEXT("1")))
			{
				if (Node)
				{
					UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.ShowNode <name> <0|1>"));
				}
				return;
			}
			const bool bShow = Args[1] == TEXT("1");
			Node->SetViewerVisibility(bShow, true, true);
			if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World))
			{
				Session->NotifyVisibility(Node, bShow);
			}
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Changed: %s"), *DescribeNode(World, *Node));
		}));

	// Whole centimetres or degrees, never "-0": two machines print one place alike.
	double Wholes(double Value)
	{
		return FMath::RoundToDouble(Value) + 0.0;
	}

	FString DescribePlace(const FVector& At, double Yaw)
	{
		return FString::Printf(TEXT("at %.0f,%.0f,%.0f yaw=%.0f"), Wholes(At.X), Wholes(At.Y), Wholes(At.Z), Wholes(FRotator::NormalizeAxis(Yaw)));
	}

	// Count numbers from Args[First] on, or false.
	bool ParseNumbers(const TArray<FString>& Args, int32 First, int32 Count, TArray<double>& Out)
	{
		Out.Reset();
		for (int32 Index = First; Index < First + Count; ++Index)
		{
			double Value = 0.0;
			if (!Args.IsValidIndex(Index) || !ParseNumber(Args[Index], Value))
			{
				return false;
			}
			Out.Add(Value);
		}
		return true;
	}

	AVornicController* LocalUser(const UWorld* World)
	{
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}

	// The avatar of the room peer of that name (case ignored), or null.
	const AVornicCollabPeerAvatar* AvatarNamed(const UVornicCollabSceneSession* Session, const FString& Name)
	{
		if (!Session)
		{
			return nullptr;
		}
		for (const TPair<int32, UVornicCollabSceneSession::FPeer>& Peer : Session->Peers)
		{
			const AVornicController* User = Peer.Key != Session->MyPeerId && Peer.Value.Peer.Name.Equals(Name, ESearchCase::IgnoreCase)
				? Session->GetUserByPeerId(Peer.Key)
				: nullptr;
			if (const AVornicCollabPeerAvatar* Avatar = User ? Cast<AVornicCollabPeerAvatar>(User->GetPawn()) : nullptr)
			{
				return Avatar;
			}
		}
		return nullptr;
	}

	// What one hand shows: a controller with its beam (length and far end), or a tracked hand by its
	// wrist; neither when the hand is not seen.
	struct FRoomCommandHandView
	{
		bool bController = false;
		FVector At = FVector::ZeroVector;
		double Beam = 0.0;
		FVector BeamEnd = FVector::ZeroVector;
		bool bTracked = false;
		FVector Wrist = FVector::ZeroVector;
		FVector IndexTip = FVector::ZeroVector;
	};

	FString DescribePoint(const FVector& At)
	{
		return FString::Printf(TEXT("%.0f,%.0f,%.0f"), Wholes(At.X), Wholes(At.Y), Wholes(At.Z));
	}

	// " left=<x,y,z> beam=<cm> end=<x,y,z> right=..." (whole centimetres of the world; the end only
	// with a beam), " left=hand wrist=<x,y,z> index=<x,y,z>" for a tracked hand (the index finger's
	// tip), " left=none" for a hand not seen.
	FString DescribeHands(const FRoomCommandHandView (&Hands)[2])
	{
		FString Text;
		for (int32 Side = 0; Side < 2; ++Side)
		{
			const FRoomCommandHandView& Hand = Hands[Side];
			Text += Side == 0 ? TEXT(" left=") : TEXT(" right=");
			if (Hand.bTracked)
			{
				Text += TEXT("hand wrist=") + DescribePoint(Hand.Wrist) + TEXT(" index=") + DescribePoint(Hand.IndexTip);
			}
			else if (Hand.bController)
			{
				Text += DescribePoint(Hand.At) + FString::Printf(TEXT(" beam=%.0f"), Wholes(Hand.Beam));
				if (Hand.Beam > 0.0)
				{
					Text += TEXT(" end=") + DescribePoint(Hand.BeamEnd);
				}
			}
			else
			{
				Text += TEXT("none");
			}
		}
		return Text;
	}

	// The local headset user's hands as the pose stream sends them: a tracked hand by its wrist, else
	// a tracked controller with the beam it shows.
	bool LocalHandViews(const AVornicController& User, FRoomCommandHandView (&Out)[2])
	{
		const AVornicVRCharacter* VR = Cast<AVornicVRCharacter>(User.GetPawn());
		if (!IsValid(VR))
		{
			return false;
		}
		for (int32 Side = 0; Side < 2; ++Side)
		{
			FRoomCommandHandView& View = Out[Side];
			AVornicVRActor* Hand = Side == 0 ? VR->LeftHandController : VR->RightHandController;
			UVornicOpenXRHandComponent* Tracker = IsValid(Hand) && Hand->bHandTrackingEnabled ? Hand->GetOpenXRHandComponent() : nullptr;
			if (IsValid(Tracker) && Tracker->IsHandTrackingEnabled())
			{
				const TArray<FTransform> Joints = Tracker->GetJointsTransforms();
				if (Joints.Num() >= 26)
				{
					// The headset's joints: palm, wrist, four of the thumb, then the index finger's five.
					View.bTracked = true;
					View.Wrist = Joints[1].GetLocation();
					View.IndexTip = Joints[10].GetLocation();
					continue;
				}
			}
			const UMotionControllerComponent* Controller = VR->GetMotionController(Side == 0 ? AVornicVRCharacter::LeftHandId : AVornicVRCharacter::RightHandId);
			if (!Controller || !Controller->IsTracked())
			{
				continue;
			}
			View.bController = true;
			View.At = Controller->GetComponentLocation();
			const float Visible = IsValid(Hand) ? Hand->GetVisibleBeamLength() : 0.0f;
			if (User.bShowBeam && Visible > 0.0f)
			{
				View.Beam = Visible;
				View.BeamEnd = View.At + Hand->GetVisibleBeamDirection() * Visible;
			}
		}
		return true;
	}

	// A peer avatar's hands where its components show them.
	void AvatarHandViews(const AVornicCollabPeerAvatar& Avatar, FRoomCommandHandView (&Out)[2])
	{
		for (int32 Side = 0; Side < 2; ++Side)
		{
			const bool bLeft = Side == 0;
			FRoomCommandHandView& View = Out[Side];
			const TArray<FVector>& Joints = Avatar.GetJoints(bLeft);
			if (Joints.Num() == FVornicCollabHandPose::NumJoints)
			{
				// The streamed joints start at the wrist.
				View.bTracked = true;
				View.Wrist = Joints[0];
				View.IndexTip = Joints[9];
				continue;
			}
			const USceneComponent* Controller = Avatar.GetControllerComponent(bLeft);
			if (!Avatar.GetHandTarget(bLeft).IsSet() || !Controller)
			{
				continue;
			}
			View.bController = true;
			View.At = Controller->GetComponentLocation();
			View.Beam = Avatar.GetBeamLength(bLeft);
			if (const USceneComponent* Beam = bLeft ? Avatar.LeftBeam : Avatar.RightBeam; Beam && View.Beam > 0.0)
			{
				// The beam is a rod along its own up axis, centred half its length out.
				View.BeamEnd = Beam->GetComponentLocation() + Beam->GetUpVector() * (0.5 * View.Beam);
			}
		}
	}

	// "x,y,z>x,y,z>...": a stroke's points in whole centimetres of the world.
	FString DescribeStroke(const AVornicNewStroke& Stroke)
	{
		FString Text;
		for (const FVector& Point : Stroke.ConvertToPointsArray())
		{
			Text += (Text.IsEmpty() ? TEXT("") : TEXT(">")) + DescribePoint(Point);
		}
		return Text;
	}

	FAutoConsoleCommandWithWorldAndArgs ViewCommand(TEXT("vornic.Collab.View"),
		TEXT("Puts this user's eyes at a world place, facing a way, and logs the view: vornic.Collab.View [<x> <y> <z> <yaw>] (centimetres, degrees)"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			TArray<double> Numbers;
			AVornicController* User = LocalUser(World);
			const IVornicCharacterInterface* Character = User ? User->GetSimCharacter() : nullptr;
			if (!Args.IsEmpty() && !ParseNumbers(Args, 0, 4, Numbers))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.View [<x> <y> <z> <yaw>]"));
				return;
			}
			if (!Character)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("No user to place"));
				return;
			}
			if (!Numbers.IsEmpty())
			{
				User->TeleportToViewUE(FVector(Numbers[0], Numbers[1], Numbers[2]), FRotator(0.0, Numbers[3], 0.0));
			}
			FVector Eyes;
			FRotator Facing;
			Character->GetView(Eyes, Facing);
			FRoomCommandHandView Hands[2];
			const FString HandsText = LocalHandViews(*User, Hands) ? DescribeHands(Hands) : FString();
			UE_LOG(LogVornicRoomCommands, Log, TEXT("View %s%s"), *DescribePlace(Eyes, Facing.Yaw), *HandsText);
		}));

	FAutoConsoleCommandWithWorldAndArgs AvatarCommand(TEXT("vornic.Collab.Avatar"),
		TEXT("Logs where a room peer's avatar stands and faces: vornic.Collab.Avatar <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			if (Args.Num() < 1)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.Avatar <name>"));
				return;
			}
			const AVornicCollabPeerAvatar* Avatar = AvatarNamed(SessionOf(World), Args[0]);
			if (!Avatar)
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Avatar %s none"), *Args[0]);
				return;
			}
			FRoomCommandHandView Hands[2];
			AvatarHandViews(*Avatar, Hands);
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Avatar %s posed=%d %s%s"), *Args[0], Avatar->HasPose() ? 1 : 0,
				*DescribePlace(Avatar->GetActorLocation(), Avatar->GetViewRotation().Yaw), *DescribeHands(Hands));
		}));

	// The body that a grab of the node moves, as the grab does.
	AVornicTransformNode* ThrowableBodyOf(AVornicTransformNode* Node) { return UVornicCollabSceneSession::PhysicsOwnerOf(Node); }

	UPrimitiveComponent* ThrowableMeshOf(AVornicTransformNode* Body)
	{
		const AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Body);
		return Object ? Object->GetMeshComponent() : nullptr;
	}

	// " v=x,y,z w=x,y,z": a body's linear (cm/s) and angular (degrees/s) velocity, whole numbers
	// of the world; empty for a node without a simulating body.
	FString DescribeMotion(AVornicTransformNode* Node)
	{
		const UPrimitiveComponent* Mesh = ThrowableMeshOf(ThrowableBodyOf(Node));
		if (!Mesh || !Mesh->IsSimulatingPhysics())
		{
			return FString();
		}
		return TEXT(" v=") + DescribePoint(Mesh->GetPhysicsLinearVelocity()) + TEXT(" w=") + DescribePoint(Mesh->GetPhysicsAngularVelocityInDegrees());
	}

	// Lets go of a node this user holds as a hand does, the room told: a body simulates again, and
	// with Velocities (linear cm/s, angular degrees/s) it leaves the hand with them.
	void ReleaseHeldNode(UWorld* World, UVornicCollabSceneSession& Session, AVornicTransformNode& Node, const TArray<double>* Velocities)
	{
		if (AVornicTransformNode* Body = ThrowableBodyOf(&Node))
		{
			Body->SetNodeSimulatePhysics(true);
			UPrimitiveComponent* Mesh = ThrowableMeshOf(Body);
			if (Velocities && Mesh && Mesh->IsSimulatingPhysics())
			{
				Mesh->SetPhysicsLinearVelocity(FVector((*Velocities)[0], (*Velocities)[1], (*Velocities)[2]));
				Mesh->SetPhysicsAngularVelocityInDegrees(FVector((*Velocities)[3], (*Velocities)[4], (*Velocities)[5]));
			}
		}
		AVornicEventManager::BroadcastGrab(&Node, LocalUser(World), false);
		Session.NotifyGrab(&Node, false);
	}

	FAutoConsoleCommandWithWorldAndArgs GrabCommand(TEXT("vornic.Collab.Grab"),
		TEXT("Picks a node up (1) or lets it go (0), as a hand does: vornic.Collab.Grab <name> <1|0>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 2, TEXT("vornic.Collab.Grab <name> <1|0>"));
			UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			if (!Node || (Args[1] != TEXT("0") && Args[1] != TEXT("1")))
			{
				if (Node)
				{
					UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.Grab <name> <1|0>"));
				}
				return;
			}
			if (!Session)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("No room"));
				return;
			}
			const bool bOn = Args[1] == TEXT("1");
			const bool bHolding = Session->LocalHolds.Contains(Session->NodeGuid(Node));
			// As for a hand: a node another user holds cannot be taken, and only a held node is let go.
			if (bOn && Session->IsNodeHeldByPeer(Node))
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Grab refused: %s is held by another user"), *Node->GetNodeName());
				return;
			}
			if (bOn == bHolding)
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Grab: %s is %s"), *Node->GetNodeName(), bHolding ? TEXT("held already") : TEXT("not held"));
				return;
			}
			// The scene's grab logic hears of it first, then the room, as with a hand. A held body
			// stops simulating until it is let go.
			Node->SetNodeMobility(EComponentMobility::Movable);
			if (!bOn)
			{
				ReleaseHeldNode(World, *Session, *Node, nullptr);
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Released: %s"), *DescribeNode(World, *Node));
				return;
			}
			if (AVornicTransformNode* Body = ThrowableBodyOf(Node); Body && Body->IsNodeSimulatingPhysics())
			{
				Body->SetNodeSimulatePhysics(false);
			}
			AVornicEventManager::BroadcastGrab(Node, LocalUser(World), true);
			Session->NotifyGrab(Node, true);
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Grabbed: %s"), *DescribeNode(World, *Node));
		}));

	FAutoConsoleCommandWithWorldAndArgs CarryCommand(TEXT("vornic.Collab.Carry"),
		TEXT("Moves a node this user holds: vornic.Collab.Carry <name> <dx> <dy> <dz> (centimetres)"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 4, TEXT("vornic.Collab.Carry <name> <dx> <dy> <dz>"));
			const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			TArray<double> By;
			if (!Node)
			{
				return;
			}
			if (!ParseNumbers(Args, 1, 3, By))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.Carry <name> <dx> <dy> <dz>"));
				return;
			}
			if (!Session || !Session->LocalHolds.Contains(Session->NodeGuid(Node)))
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Carry: %s is not held here"), *Node->GetNodeName());
				return;
			}
			FTransform Where = Node->GetBaseComponent()->GetComponentTransform();
			Where.AddToTranslation(FVector(By[0], By[1], By[2]));
			Node->SetNodeTransform_Internal(Where, false, true);
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Carried: %s"), *DescribeNode(World, *Node));
		}));

	FAutoConsoleCommandWithWorldAndArgs ThrowCommand(TEXT("vornic.Collab.Throw"),
		TEXT("Lets go of a held node with velocities, as a throwing hand does: vornic.Collab.Throw <name> <vx> <vy> <vz> <wx> <wy> <wz> (cm/s, degrees/s)"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			const TCHAR* const Usage = TEXT("vornic.Collab.Throw <name> <vx> <vy> <vz> <wx> <wy> <wz>");
			AVornicTransformNode* Node = NodeArgument(Args, World, 7, Usage);
			UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			TArray<double> Velocities;
			if (!Node)
			{
				return;
			}
			if (!ParseNumbers(Args, 1, 6, Velocities))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: %s"), Usage);
				return;
			}
			if (!Session || !Session->LocalHolds.Contains(Session->NodeGuid(Node)))
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Throw: %s is not held here"), *Node->GetNodeName());
				return;
			}
			if (!ThrowableBodyOf(Node))
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Throw: %s has no physics body"), *Node->GetNodeName());
				return;
			}
			ReleaseHeldNode(World, *Session, *Node, &Velocities);
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Thrown: %s%s"), *DescribeNode(World, *Node), *DescribeMotion(Node));
		}));

	FAutoConsoleCommandWithWorldAndArgs BodyCommand(TEXT("vornic.Collab.Body"),
		TEXT("Logs a node with its body's motion: vornic.Collab.Body <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 1, TEXT("vornic.Collab.Body <name>"));
			if (!Node)
			{
				return;
			}
			const UPrimitiveComponent* Mesh = ThrowableMeshOf(ThrowableBodyOf(Node));
			const bool bMoving = Mesh && Mesh->IsSimulatingPhysics() && Mesh->RigidBodyIsAwake();
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Body %s moving=%d%s"), *DescribeNode(World, *Node), bMoving ? 1 : 0, *DescribeMotion(Node));
		}));

	FAutoConsoleCommandWithWorldAndArgs BeamCommand(TEXT("vornic.Collab.Beam"), TEXT("Shows (1) or hides (0) this user's pointer beam: vornic.Collab.Beam <0|1>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicController* User = LocalUser(World);
			if (Args.Num() < 1 || (Args[0] != TEXT("0") && Args[0] != TEXT("1")))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.Beam <0|1>"));
				return;
			}
			if (!User)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("No user"));
				return;
			}
			User->SetShowBeam(Args[0] == TEXT("1"));
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Beam %s"), User->bShowBeam ? TEXT("shown") : TEXT("hidden"));
		}));

	FAutoConsoleCommandWithWorldAndArgs DrawCommand(TEXT("vornic.Collab.Draw"),
		TEXT("Draws a stroke through world points: vornic.Collab.Draw <x y z> <x y z> ... (centimetres, two points or more)"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			TArray<double> Numbers;
			if (Args.Num() < 6 || Args.Num() % 3 != 0 || !ParseNumbers(Args, 0, Args.Num(), Numbers))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.Draw <x y z> <x y z> ..."));
				return;
			}
			AVornicDrawingManager* Manager = AVornicDrawingManager::Get(World);
			if (!Manager)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("No drawing in this scene"));
				return;
			}
			// As the pen does in a relay room: the user's room colour, the room told of each segment.
			UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			FColor Ink(0, 0, 255, 255);
			if (Session)
			{
				Session->GetInkColor(Ink);
			}
			AVornicNewStroke* Stroke = Manager->CreateNewStroke(FGuid::NewGuid(), 0, Ink);
			if (!IsValid(Stroke))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("The stroke could not be made"));
				return;
			}
			Manager->OnStrokeAdded.Broadcast(Stroke->StrokeGUID);
			for (int32 Index = 3; Index + 2 < Numbers.Num(); Index += 3)
			{
				FStrokeSegment Segment;
				Segment.Start = FVector(Numbers[Index - 3], Numbers[Index - 2], Numbers[Index - 1]);
				Segment.End = FVector(Numbers[Index], Numbers[Index + 1], Numbers[Index + 2]);
				Stroke->AddSegment(Segment.Start, Segment.End);
				if (Session)
				{
					Session->NotifyStrokeSegment(Stroke->StrokeGUID, Segment.Start, Segment.End, Ink);
				}
				Stroke->NotifySegmentAdded(Segment);
			}
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Drew: %s"), *DescribeStroke(*Stroke));
		}));

	FAutoConsoleCommandWithWorldAndArgs StrokesCommand(TEXT("vornic.Collab.Strokes"), TEXT("Logs every stroke of the scene by its points"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>&, UWorld* World) {
			TArray<FString> Lines;
			if (const AVornicDrawingManager* Manager = AVornicDrawingManager::Get(World))
			{
				for (const TPair<FGuid, AVornicNewStroke*>& Entry : Manager->StrokesByGuid)
				{
					if (IsValid(Entry.Value) && !Entry.Value->IsActorBeingDestroyed())
					{
						Lines.Add(DescribeStroke(*Entry.Value));
					}
				}
			}
			// Sorted by their points, so that two machines list the same strokes alike.
			Lines.Sort();
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Strokes %d: %s"), Lines.Num(), *FString::Join(Lines, TEXT("; ")));
		}));

	FAutoConsoleCommandWithWorldAndArgs TapCommand(TEXT("vornic.Collab.Tap"),
		TEXT("Taps a node as a pointer does, a whole press and release: vornic.Collab.Tap <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 1, TEXT("vornic.Collab.Tap <name>"));
			if (!Node)
			{
				return;
			}
			AVornicController* User = LocalUser(World);
			FInteractionPropagationParamaters Params;
			Params.Character = User ? User->GetSimCharacter() : nullptr;
			Params.GrabComponent = User && User->GetPawn() ? User->GetPawn()->GetRootComponent() : nullptr;
			Params.Node = Node;
			UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			// As the pointer: the chain is read before the actions run (they may move the node), the
			// room hears of a tap some action answered.
			const TArray<FString> Chain = Session ? Session->TapChain(Node) : TArray<FString>();
			if (Session)
			{
				Session->OpenLocalInput();
			}
			Node->PropagateBeginInteraction(Params, TriggerChannel::Channel1);
			const FInteractionPropagationResponse Response =
				IsValid(Node) ? Node->PropagateEndInteraction(Params, TriggerChannel::Channel1) : FInteractionPropagationResponse();
			AVornicTransformNode* Answered = Response.Action ? Response.Action->GetOwnerNode() : nullptr;
			if (Session && Response.Action)
			{
				Session->NotifyTap(IsValid(Answered) ? Answered : Node, Chain, TOptional<FVector>());
			}
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Tapped: %s answered=%d"), *Args[0], Response.Action ? 1 : 0);
		}));

	// The page window of a web browser or interactive panel node, null before its page is made.
	TSharedPtr<IWebBrowserWindow> PageWindowOf(AVornicTransformNode* Node)
	{
		const UVornicWebBrowser* Browser = nullptr;
		if (AVornicWebBrowserNode* Web = Cast<AVornicWebBrowserNode>(Node); Web && IsValid(Web->WebBrowserGUIActor))
		{
			Browser = Web->WebBrowserGUIActor->GetBrowser();
		}
		else if (AVornicInteractivePanelNode* Panel = Cast<AVornicInteractivePanelNode>(Node); Panel && IsValid(Panel->PanelGUIActor))
		{
			Browser = Panel->PanelGUIActor->GetBrowser();
		}
		const TSharedPtr<SWebBrowser> Widget = IsValid(Browser) ? Browser->GetWebBrowserWidget() : nullptr;
		return Widget ? Widget->GetBrowserWindow() : nullptr;
	}

	bool IsPageLoaded(AVornicTransformNode* Node)
	{
		const UVornicWebPageBridgeComponent* Bridge = UVornicWebPageBridgeComponent::FindOn(Node);
		const TSharedPtr<IWebBrowserWindow> Window = PageWindowOf(Node);
		return Bridge && Bridge->HasLoadedPage() && Window && Window->GetDocumentLoadingState() == EWebBrowserDocumentState::Completed;
	}

	FAutoConsoleCommandWithWorldAndArgs PageCommand(TEXT("vornic.Collab.Page"), TEXT("Logs whether a web panel node's page has loaded: vornic.Collab.Page <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			if (AVornicTransformNode* Node = NodeArgument(Args, World, 1, TEXT("vornic.Collab.Page <name>")))
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Page %s loaded=%d"), *Node->GetNodeName(), IsPageLoaded(Node) ? 1 : 0);
			}
		}));

	FAutoConsoleCommandWithWorldAndArgs ClickPageCommand(TEXT("vornic.Collab.ClickPage"),
		TEXT("Clicks a web panel node's page at a pixel with the left button: vornic.Collab.ClickPage <name> <x> <y>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 3, TEXT("vornic.Collab.ClickPage <name> <x> <y>"));
			TArray<double> At;
			if (!Node)
			{
				return;
			}
			if (!ParseNumbers(Args, 1, 2, At))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.ClickPage <name> <x> <y>"));
				return;
			}
			const TSharedPtr<IWebBrowserWindow> Window = PageWindowOf(Node);
			if (!IsPageLoaded(Node))
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Page %s not loaded"), *Node->GetNodeName());
				return;
			}
			// The press and release the pointer's widget hands the page, in the page's own pixels.
			const FIntPoint Size = Window->GetViewportSize();
			const float Scale = FMath::Max(Window->GetDeviceScale(), 0.01f);
			const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(Size.X / Scale, Size.Y / Scale), FSlateLayoutTransform());
			const FPointerEvent Event(0, FVector2D(At[0], At[1]), EKeys::LeftMouseButton);
			Window->OnMouseButtonDown(Geometry, Event);
			Window->OnMouseButtonUp(Geometry, Event);
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Clicked page %s at %.0f,%.0f"), *Node->GetNodeName(), At[0], At[1]);
		}));

	// The text in double quotes, its backslashes, double quotes, control characters and the two line
	// separators escaped as in JSON, so that any value stays on its log line and reads back exactly.
	FString QuotedText(const FString& Text)
	{
		FString Out = TEXT("\"");
		for (const TCHAR Char : Text)
		{
			if (Char == TEXT('\\') || Char == TEXT('"'))
			{
				Out.AppendChar(TEXT('\\'));
				Out.AppendChar(Char);
			}
			else if (Char == TEXT('\n'))
			{
				Out += TEXT("\\n");
			}
			else if (Char < 0x20 || Char == 0x2028 || Char == 0x2029)
			{
				Out += FString::Printf(TEXT("\\u%04x"), uint32(Char));
			}
			else
			{
				Out.AppendChar(Char);
			}
		}
		return Out + TEXT("\"");
	}

	FAutoConsoleCommandWithWorldAndArgs VariableCommand(TEXT("vornic.Collab.Variable"), TEXT("Logs a scene variable: vornic.Collab.Variable <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			if (Args.Num() < 1)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.Variable <name>"));
				return;
			}
			const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
			const AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
			const UEventsVariable* Variable = IsValid(Events) ? Events->GetVariableByName(Args[0]) : nullptr;
			if (!Variable)
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Variable %s missing"), *Args[0]);
				return;
			}
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Variable %s = %s"), *Args[0], *QuotedText(Variable->ValueToString()));
		}));

	// The name the room gives a user here: a peer's name, "me" for the local user, "nobody".
	FString UserName(const UWorld* World, const UVornicCollabSceneSession* Session, const AVornicController* User)
	{
		if (!User)
		{
			return TEXT("nobody");
		}
		if (User == LocalUser(World))
		{
			return TEXT("me");
		}
		for (const TPair<int32, UVornicCollabSceneSession::FPeer>& Peer : Session ? Session->Peers : TMap<int32, UVornicCollabSceneSession::FPeer>())
		{
			if (Peer.Value.Controller.Get() == User)
			{
				return Peer.Value.Peer.Name;
			}
		}
		return TEXT("someone");
	}

	FAutoConsoleCommandWithWorldAndArgs CopyCommand(TEXT("vornic.Collab.Copy"),
		TEXT("Copies a node as the scene-building tool does: vornic.Collab.Copy <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 1, TEXT("vornic.Collab.Copy <name>"));
			AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
			UVornicViewerSceneManager* Scene = State ? State->GetSceneManager() : nullptr;
			UVornicData* Data = State ? State->GetVornicData() : nullptr;
			UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			if (!Node || !Scene || !Data || !Session)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Copy: no node, scene or room"));
				return;
			}
			// A user's copy takes identities of its own, and the room its copier's GUID for it.
			const bool bSaved = Data->bUseRandomGuids;
			Data->bUseRandomGuids = true;
			AVornicTransformNode* Copy = Scene->InstanceNodeSubTree(Node, true, true);
			Data->bUseRandomGuids = bSaved;
			if (!IsValid(Copy))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Copy: %s was not copied"), *Node->GetNodeName());
				return;
			}
			Session->NotifyCopied(Node, Copy);
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Copied: %s as %s"), *Node->GetNodeName(), *Session->NodeGuid(Copy));
		}));

	FAutoConsoleCommandWithWorldAndArgs LogicGrabCommand(TEXT("vornic.Collab.LogicGrab"),
		TEXT("Scene logic makes a node grabbable or not and ignores its grabs or not: vornic.Collab.LogicGrab <name> <1|0> <1|0>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 3, TEXT("vornic.Collab.LogicGrab <name> <grabbable> <ignored>"));
			if (!Node)
			{
				return;
			}
			Node->MakeNodeGrabbable(Args[1] == TEXT("1"));
			Node->IgnoreGrabbing(Args[2] == TEXT("1"));
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Logic grab of %s: grabbable=%d ignored=%d"), *Node->GetNodeName(), Node->IsNodeGrabbable() ? 1 : 0,
				Node->IsIgnoringGrab() ? 1 : 0);
		}));

	FAutoConsoleCommandWithWorldAndArgs GrabbingCommand(TEXT("vornic.Collab.Grabbing"),
		TEXT("Logs whether a node is grabbable and ignores grabs: vornic.Collab.Grabbing <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			if (const AVornicTransformNode* Node = NodeArgument(Args, World, 1, TEXT("vornic.Collab.Grabbing <name>")))
			{
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Grabbing %s grabbable=%d ignored=%d"), *Args[0], Node->IsNodeGrabbable() ? 1 : 0,
					Node->IsIgnoringGrab() ? 1 : 0);
			}
		}));

	FAutoConsoleCommandWithWorldAndArgs WatchHoversCommand(TEXT("vornic.Collab.WatchHovers"),
		TEXT("Logs every hover that begins or ends on a node from now on: vornic.Collab.WatchHovers <name>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 1, TEXT("vornic.Collab.WatchHovers <name>"));
			if (!Node)
			{
				return;
			}
			const FString Name = Args[0];
			const TWeakObjectPtr<UWorld> WeakWorld(World);
			for (const bool bBegin : {true, false})
			{
				(bBegin ? Node->OnNodeHoverBegin : Node->OnNodeHoverEnd).AddLambda([Name, WeakWorld, bBegin](AVornicTransformNode*, AVornicController* User) {
					const UWorld* Live = WeakWorld.Get();
					UE_LOG(LogVornicRoomCommands, Log, TEXT("Hover %s on %s by %s"), bBegin ? TEXT("began") : TEXT("ended"), *Name,
						*UserName(Live, UVornicCollabSceneSession::GetActive(Live), User));
				});
			}
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Watching hovers of %s"), *Name);
		}));

	FAutoConsoleCommandWithWorldAndArgs HoverCommand(TEXT("vornic.Collab.Hover"),
		TEXT("This user's pointer begins (1) or ends (0) hovering a node: vornic.Collab.Hover <name> <1|0>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			AVornicTransformNode* Node = NodeArgument(Args, World, 2, TEXT("vornic.Collab.Hover <name> <1|0>"));
			if (!Node)
			{
				return;
			}
			const bool bOn = Args[1] == TEXT("1");
			// As the node's hover does: only a watched hover is told, and it fires here when the room
			// lets this user interact.
			FVornicSceneNodeArgDelegate& Event = bOn ? Node->OnNodeHoverBegin : Node->OnNodeHoverEnd;
			UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			AVornicController* User = LocalUser(World);
			if (Event.IsBound() && (!Session || Session->ShareHover(Node, User, bOn)))
			{
				Event.Broadcast(Node, User);
			}
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Hovered: %s %d"), *Args[0], bOn ? 1 : 0);
		}));

	// The main scene's first live sequence of that name (case ignored), or a warning.
	AVornicAnimationSequence* SequenceArgument(const UWorld* World, const FString& Name)
	{
		const UVornicPackage* Package = MainPackageOf(World);
		for (AVornicAnimationSequence* Sequence : Package ? Package->Sequences : TArray<AVornicAnimationSequence*>())
		{
			if (IsValid(Sequence) && !Sequence->IsActorBeingDestroyed() && Sequence->GetSequenceName().Equals(Name, ESearchCase::IgnoreCase))
			{
				return Sequence;
			}
		}
		UE_LOG(LogVornicRoomCommands, Warning, TEXT("Sequence %s missing"), *Name);
		return nullptr;
	}

	// "Sequence <name> frame=<f> playing=<0|1>".
	FString DescribeSequence(const AVornicAnimationSequence& Sequence)
	{
		return FString::Printf(TEXT("Sequence %s frame=%.2f playing=%d"), *Sequence.GetSequenceName(), Hundredths(Sequence.GetCurrentFrame()), Sequence.IsPlaying() ? 1 : 0);
	}

	// The frame argument at Index, when there is one; false for one that is no number.
	bool OptionalFrame(const TArray<FString>& Args, int32 Index, TOptional<double>& Out)
	{
		double Frame = 0.0;
		if (!Args.IsValidIndex(Index))
		{
			return true;
		}
		if (!ParseNumber(Args[Index], Frame))
		{
			return false;
		}
		Out = Frame;
		return true;
	}

	FAutoConsoleCommandWithWorldAndArgs SequenceCommand(TEXT("vornic.Collab.Sequence"),
		TEXT("Logs a sequence of the scene, first putting it at a frame when one is given: vornic.Collab.Sequence <name> [<frame>]"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			TOptional<double> Frame;
			if (Args.Num() < 1 || !OptionalFrame(Args, 1, Frame))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.Sequence <name> [<frame>]"));
				return;
			}
			if (AVornicAnimationSequence* Sequence = SequenceArgument(World, Args[0]))
			{
				if (Frame.IsSet())
				{
					Sequence->Seek(static_cast<float>(*Frame));
				}
				UE_LOG(LogVornicRoomCommands, Log, TEXT("%s"), *DescribeSequence(*Sequence));
			}
		}));

	FAutoConsoleCommandWithWorldAndArgs RailCommand(TEXT("vornic.Collab.Rail"),
		TEXT("Gives a node another grab rail, the old one first moved to a frame when one is given: vornic.Collab.Rail <name> <sequence|none> [<frame>]"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			const TCHAR* const Usage = TEXT("vornic.Collab.Rail <name> <sequence|none> [<frame>]");
			AVornicTransformNode* Node = NodeArgument(Args, World, 2, Usage);
			TOptional<double> Frame;
			if (!Node)
			{
				return;
			}
			if (!OptionalFrame(Args, 2, Frame))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: %s"), Usage);
				return;
			}
			AVornicAnimationSequence* Rail = Args[1].Equals(TEXT("none"), ESearchCase::IgnoreCase) ? nullptr : SequenceArgument(World, Args[1]);
			if (!Rail && !Args[1].Equals(TEXT("none"), ESearchCase::IgnoreCase))
			{
				return;
			}
			const UVornicCollabSceneSession* Session = SessionOf(World);
			if (AVornicAnimationSequence* Old = Session ? Session->GrabSequenceOf(Node) : nullptr; Old && Frame.IsSet())
			{
				Old->Seek(static_cast<float>(*Frame));
			}
			Node->SetGrabbableSequence(Rail);
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Rail of %s: %s"), *Node->GetNodeName(), Rail ? *Rail->GetSequenceName() : TEXT("none"));
		}));

	FAutoConsoleCommandWithWorldAndArgs HandSequenceCommand(TEXT("vornic.Collab.HandSequence"),
		TEXT("This user's hand starts (1) or stops (0) driving a sequence, left at a frame when one is given: vornic.Collab.HandSequence <sequence> <1|0> [<frame>]"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			const TCHAR* const Usage = TEXT("vornic.Collab.HandSequence <sequence> <1|0> [<frame>]");
			TOptional<double> Frame;
			if (Args.Num() < 2 || (Args[1] != TEXT("0") && Args[1] != TEXT("1")) || !OptionalFrame(Args, 2, Frame))
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: %s"), Usage);
				return;
			}
			UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			AVornicAnimationSequence* Sequence = SequenceArgument(World, Args[0]);
			if (!Session || !Sequence)
			{
				return;
			}
			if (Frame.IsSet())
			{
				Sequence->Seek(static_cast<float>(*Frame));
			}
			Session->NotifyHandSequence(Sequence, Args[1] == TEXT("1"));
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Hand %s: %s"), Args[1] == TEXT("1") ? TEXT("drives") : TEXT("lets go of"), *DescribeSequence(*Sequence));
		}));

	FAutoConsoleCommandWithWorldAndArgs AwaitTranscriptCommand(TEXT("vornic.Collab.AwaitTranscript"),
		TEXT("Waits for the transcript of a peer's next speech: vornic.Collab.AwaitTranscript <peer>"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
			if (Args.Num() < 1 || !Args[0].IsNumeric() || !Session)
			{
				UE_LOG(LogVornicRoomCommands, Warning, TEXT("Usage: vornic.Collab.AwaitTranscript <peer> (in a room)"));
				return;
			}
			const FString Key = Session->NextResultKey(FString::Printf(TEXT("aistt|%d"), FCString::Atoi(*Args[0])));
			UE_LOG(LogVornicRoomCommands, Log, TEXT("Awaiting transcript %s"), *Key);
			Session->AwaitResult(Key, [Key](const TSharedRef<FJsonObject>& Result) {
				FString Text;
				Result->TryGetStringField(TEXT("text"), Text);
				UE_LOG(LogVornicRoomCommands, Log, TEXT("Transcript %s = %s"), *Key, *QuotedText(Text));
			});
		}));
}
