// Console commands for the room of a lobby's session, so that scripts (-ExecCmds=, -ConsoleStdin) can
// start the session as the host's start button does, read the room, and change nodes of the scene
// the way the scene tools do (the room learns of each change):
//   vornic.Collab.StartSession                  the host starts the lobby's session with its package
//   vornic.Collab.Room                          logs the room on one line: whether it runs, this
//                                               machine's role and peer id, whether it caught up,
//                                               and the peers by name and peer id
//   vornic.Collab.Node <name>                   logs the node of that name in the main scene: shown or
//                                               not, and its place relative to the scene's document
//                                               (the document's units, two decimals)
//   vornic.Collab.MoveNode <name> <dx> <dy> <dz> moves the node by that many centimetres of the world
//   vornic.Collab.ShowNode <name> <0|1>         hides or shows the node
#include "Collab/VornicCollabManager.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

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
		AVornicTransformNode* Node = FindNamedNode(World, Args[0]);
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

	// "Node <name> shown=<0|1> at <x>,<y>,<z>": the place relative to the main document node, in the
	// document's units.
	FString DescribeNode(const UWorld* World, const AVornicTransformNode& Node)
	{
		FVector At = Node.GetBaseComponent()->GetComponentLocation();
		const UVornicPackage* Package = MainPackageOf(World);
		if (const AVornicDocumentNode* Document = Package ? Package->GetDocumentNode() : nullptr; IsValid(Document) && Document->GetBaseComponent())
		{
			At = Document->GetBaseComponent()->GetComponentTransform().InverseTransformPosition(At);
		}
		return FString::Printf(TEXT("Node %s shown=%d at %.2f,%.2f,%.2f"), *Node.GetNodeName(), Node.IsVisible(true) ? 1 : 0, Hundredths(At.X),
			Hundredths(At.Y), Hundredths(At.Z));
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
		Session->RelayPeers.GetKeys(Ids);
		Ids.Sort();
		bool bFirst = true;
		for (const int32 Id : Ids)
		{
			// The relay's entries outlive their peers: only peers with a stand-in are in the room.
			if (Id == Session->MyPeerId || !Session->GetUserByPeerId(Id))
			{
				continue;
			}
			Line += bFirst ? TEXT(" ") : TEXT(", ");
			bFirst = false;
			Line += FString::Printf(TEXT("%s#%d"), *Session->RelayPeers[Id].Name, Id);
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
}
