/*
 * Carries out on the server what a player's machine asks for through the relay component on that
 * player's controller. A client finds its relay with GetLocalClientRelay; the server side then
 * works out the sender from the component's owner, not from a controller named in the call.
 * Requests about a node, panel or menu check that the target is still alive, and room-wide
 * switches also check the sender's rights before the work goes to the game state, game mode or
 * target actor. A request that fails a check is dropped without an answer to the client.
 */
#include "Characters/VornicGlobalRpcCaller.h"
#include "AI/VornicAiModels.h"

#include "AI/VornicApiKeyManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Characters/VornicRoomTexts.h"
#include "Characters/VornicVRCharacter.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "HAL/PlatformTime.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicMaterial.h"
#include "Misc/SaidOnce.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
#include "VornicSentWithinWorld.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicRpcCaller, Log, All);

UVornicGlobalRpcCaller::UVornicGlobalRpcCaller()
{
}

// Gives a relay on a network client only. Standalone games and servers get null, as does a client
// whose local controller is missing or of another class, so callers must be ready to act directly
// or do nothing.
UVornicGlobalRpcCaller* UVornicGlobalRpcCaller::GetLocalClientRelay(const UWorld* World)
{
	if (!World || World->GetNetMode() != NM_Client)
	{
		return nullptr;
	}
	AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	return Local ? Local->GetGlobalRpcCaller() : nullptr;
}

AVornicController* UVornicGlobalRpcCaller::GetOwningController() const
{
	return Cast<AVornicController>(GetOwner());
}

// Standalone play and the listen server's own local controller count as host without a look at the
// player state. Everyone else, which includes every player of a dedicated server, is host only if
// the player state says so. A missing owner, world or state gives false, so rights are refused
// rather than granted in doubt.
bool UVornicGlobalRpcCaller::IsOwnerHost() const
{
	const AVornicController* Owner = GetOwningController();
	const UWorld* World = GetWorld();
	if (!IsValid(Owner) || !World)
	{
		return false;
	}
	if (World->GetNetMode() == NM_Standalone || (World->GetNetMode() == NM_ListenServer && Owner->IsLocalController()))
	{
		return true;
	}
	const AVornicPlayerState* State = Owner->GetPlayerState<AVornicPlayerState>();
	return State && State->bIsHost;
}

AVornicViewerGameState* UVornicGlobalRpcCaller::GetViewerGameState() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

// Unreal keeps the game mode on the server only, so this is null on a client and callers must
// check it.
AVornicViewerGameMode* UVornicGlobalRpcCaller::GetViewerGameMode() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
}

// The manager is reached through the event manager actor of the game state; without a game state
// there is none, and AcceptResult drops the client's report.
UVornicLuaExecutionManager* UVornicGlobalRpcCaller::GetLuaExecutionManager() const
{
	AVornicViewerGameState* GameState = GetViewerGameState();
	return GameState ? UVornicLuaExecutionManager::Get(GameState->EventManagerActor) : nullptr;
}

// A named key needs a live player: "E" with a null or dying User returns false and reaches no
// listener. An empty key name is broadcast even without a player, so listeners must expect a null
// User.
bool UVornicGlobalRpcCaller::BroadcastKeyEvent(FVornicKeyEvent& Event, const FString& KeyName, AVornicController* User)
{
	const bool bLiveUser = IsValid(User) && !User->IsActorBeingDestroyed();
	if (!bLiveUser && !KeyName.IsEmpty())
	{
		return false;
	}
	Event.Broadcast(KeyName, User);
	return true;
}

// Keeps ASCII digits, the first point and a leading minus, and drops the rest: "-1.2.3a" becomes
// "-1.23". The result can be empty or a lone "-", so it is not certain to be a number.
FString UVornicGlobalRpcCaller::FilterNumericText(const FString& Text)
{
	FString Result;
	bool bHasPoint = false;
	// A leading minus is the number's sign and stays.
	if (Text.StartsWith(TEXT("-")))
	{
		Result.AppendChar(TEXT('-'));
	}
	// The loop runs over the leading minus too but keeps no minus itself, so the sign appended
	// above appears once.
	for (const TCHAR Char : Text)
	{
		if (Char >= TEXT('0') && Char <= TEXT('9'))
		{
			Result.AppendChar(Char);
		}
		else if (Char == TEXT('.') && !bHasPoint)
		{
			bHasPoint = true;
			Result.AppendChar(Char);
		}
	}
	return Result;
}

// Keys, search panel, notes ----------------------------------------------------------------------

void UVornicGlobalRpcCaller::RelayKeyEvent(FVornicKeyEvent& Event, const FString& KeyName, AVornicController* User)
{
	// A connection speaks for its own player only: a key event naming another player is dropped.
	if (User && User != GetOwningController())
	{
		UE_LOG(LogVornicRpcCaller, Warning, TEXT("A key event naming another player than the sender's was dropped"));
		return;
	}
	// A null User passes the check above; BroadcastKeyEvent then lets it through only with an
	// empty key name.
	BroadcastKeyEvent(Event, KeyName, User);
}

void UVornicGlobalRpcCaller::Server_OnAnyKeyReleased_Implementation(const FString& KeyName, AVornicController* User)
{
	// The event is static and so shared by all controllers; the User argument is what tells
	// listeners whose key it was.
	RelayKeyEvent(AVornicController::OnKeyReleased, KeyName, User);
}

void UVornicGlobalRpcCaller::Server_OnKeyPressed_Implementation(const FString& KeyName, AVornicController* User)
{
	RelayKeyEvent(AVornicController::OnKeyPressed, KeyName, User);
}

void UVornicGlobalRpcCaller::Server_SearchVisiblity_Implementation(const TArray<AVornicTransformNode*>& SelectedNodes, bool bEnabled)
{
	// The session may be null. The nodes are changed all the same, and only the notice to the room
	// is left out.
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	for (AVornicTransformNode* Node : SelectedNodes)
	{
		// An actor reference the server can't resolve arrives as null, so one bad entry is skipped
		// and the rest of the selection still changes.
		if (!IsValid(Node) || Node->IsActorBeingDestroyed())
		{
			continue;
		}
		Node->SetViewerVisibility(bEnabled, true, false);
		if (Session)
		{
			// The room is told the requested value here, while Server_SearchIsloate reads the
			// visibility back from the node.
			Session->NotifyVisibility(Node, bEnabled);
		}
	}
}

void UVornicGlobalRpcCaller::Server_SearchIsloate_Implementation(const TArray<AVornicTransformNode*>& Nodes, bool bVisible)
{
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	for (AVornicTransformNode* Node : Nodes)
	{
		if (!IsValid(Node) || Node->IsActorBeingDestroyed())
		{
			continue;
		}
		Node->SetViewerVisibility(bVisible, false, false);
		if (Session)
		{
			// The room learns the visibility the node ended with, its own visibility included.
			Session->NotifyVisibility(Node, Node->IsVisible(true));
		}
	}
}

void UVornicGlobalRpcCaller::Server_ViewNote_Implementation(AVornicController* /*ThePlayer*/, FVector Location, FRotator Rotation)
{
	// The pawn moved is that of the relay's owner; the player named in the call is ignored. A
	// player without a pawn has nothing to move.
	AVornicController* Owner = GetOwningController();
	APawn* Pawn = Owner ? Owner->GetPawn() : nullptr;
	if (!Pawn)
	{
		return;
	}
	// The player's own pawn is moved there, for every machine: a place that is no number is refused,
	// one past the world's bounds held within them.
	if (Location.ContainsNaN() || Rotation.ContainsNaN())
	{
		// The record is static, so it outlives the call, and it is keyed by the controller's path
		// to keep players apart. A client repeating a bad request should not fill the log.
		static FSaidOnce Refused;
		if (Refused.First(Owner->GetPathName()))
		{
			UE_LOG(LogVornicRpcCaller, Warning, TEXT("Server_ViewNote refused: the place or view is not finite"));
		}
		return;
	}
	if (AVornicVRCharacter* VRCharacter = Cast<AVornicVRCharacter>(Pawn))
	{
		VRCharacter->SnapCapsuleToHMD();
	}
	Owner->SetPawnPositionAndDirection(VornicSentWithinWorld::HeldPlace(*Pawn, Location), Rotation);
}

// Room-wide switches --------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Server_SetHostOpenAIApiKey_Implementation(const FString& ApiKey)
{
	AVornicViewerGameState* GameState = GetViewerGameState();
	AVornicApiKeyManager* KeyManager = GameState ? GameState->ApiKeyManagerActor : nullptr;
	if (!IsValid(KeyManager))
	{
		return;
	}
	// The host check follows the lookup of the manager, so a world without one ends quietly and
	// logs no refusal. The warning leaves out the key itself.
	if (!IsOwnerHost())
	{
		UE_LOG(LogVornicRpcCaller, Warning, TEXT("AI key refused: the caller is not the host"));
		return;
	}
	// Spaces and line breaks around a pasted key are cut off before it is stored, and it is stored
	// for the default chat address alone.
	KeyManager->SetApiKeyForURL(VornicAi::DefaultChatURL(), ApiKey.TrimStartAndEnd());
}

void UVornicGlobalRpcCaller::Server_ToggleClientsMic_Implementation(bool bEnabled)
{
	AVornicViewerGameMode* GameMode = GetViewerGameMode();
	if (!GameMode)
	{
		return;
	}
	// Switching the microphones touches every player, so being allowed to interact is not enough
	// here, unlike for the environment.
	if (!IsOwnerHost())
	{
		UE_LOG(LogVornicRpcCaller, Warning, TEXT("Microphone switch refused: the caller is not the host"));
		return;
	}
	GameMode->ToggleAllPlayersMic(bEnabled);
}

void UVornicGlobalRpcCaller::Server_ToggleClientsControl_Implementation(bool bEnabled)
{
	AVornicViewerGameMode* GameMode = GetViewerGameMode();
	if (!GameMode)
	{
		return;
	}
	if (!IsOwnerHost())
	{
		UE_LOG(LogVornicRpcCaller, Warning, TEXT("Control switch refused: the caller is not the host"));
		return;
	}
	GameMode->ToggleAllPlayersControl(bEnabled);
}

// Materials and the environment -------------------------------------------------------------------------

bool UVornicGlobalRpcCaller::Server_SetSceneLightsPowerFactor_Validate(float /*InPowerFactor*/)
{
	// Unreal disconnects a client whose validation returns false. Rights are therefore judged in
	// the implementation, where a refusal merely drops the request and the player stays in the
	// room.
	return true;
}

// Decides for both the lights and the render settings. The host passes whatever the room's
// switches say; any other player needs interaction turned on and the environment menu enabled. The
// What text only names the setting in the warning.
bool UVornicGlobalRpcCaller::MayChangeEnvironment(const TCHAR* What) const
{
	// As the tool rail shows the environment tool to a player: its interaction on, the scene offering
	// the tool.
	AVornicController* Owner = GetOwningController();
	const AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
	// A missing feature manager counts as offering the tool, so interaction alone then decides. A
	// missing controller never passes this test.
	const bool bRoomAllows = IsValid(Owner) && Owner->IsInteractionEnabled() && (!Features || Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Enviroment));
	if (IsOwnerHost() || bRoomAllows)
	{
		return true;
	}
	// The player's own text share decides from the time whether this refusal is logged. Without a
	// valid controller there is no share to ask, and the warning is written each time.
	if (!IsValid(Owner) || Owner->GetRoomTextShare().NoteRefusal(FPlatformTime::Seconds()))
	{
		UE_LOG(LogVornicRpcCaller, Warning, TEXT("%s refused: the caller is neither the host nor allowed to change the environment"), What);
	}
	return false;
}

void UVornicGlobalRpcCaller::Server_SetSceneLightsPowerFactor_Implementation(float InPowerFactor)
{
	AVornicViewerGameState* GameState = GetViewerGameState();
	UVornicViewerSceneManager* SceneManager = GameState ? GameState->GetSceneManager() : nullptr;
	// The manager is tested first because MayChangeEnvironment notes and logs refusals; it is
	// asked only when there is something to change.
	if (!IsValid(SceneManager) || !MayChangeEnvironment(TEXT("Scene lights")))
	{
		return;
	}
	// The server applies what its clients receive through the replicated factor.
	SceneManager->SetReplicatedSceneLightsPowerFactor(InPowerFactor);
}

bool UVornicGlobalRpcCaller::Server_SetRenderInfo_Validate(const FVornicRenderInfo& /*RenderInfo*/)
{
	return true;
}

void UVornicGlobalRpcCaller::Server_SetRenderInfo_Implementation(const FVornicRenderInfo& RenderInfo)
{
	// Every player sees the render settings: they are the host's, or those of a player the room lets
	// change the environment.
	AVornicViewerGameState* GameState = GetViewerGameState();
	if (!GameState || !MayChangeEnvironment(TEXT("Render settings")))
	{
		return;
	}
	GameState->SetSceneRenderInfo(RenderInfo);
}

// In-world panels ---------------------------------------------------------------------------------------

bool UVornicGlobalRpcCaller::Server_ShowMessageBox_Validate(AVornicMessageBoxGUIActor* /*MsgBox*/, bool /*bShow*/)
{
	return true;
}

void UVornicGlobalRpcCaller::Server_ShowMessageBox_Implementation(AVornicMessageBoxGUIActor* MsgBox, bool bShow)
{
	if (!IsValid(MsgBox) || MsgBox->IsActorBeingDestroyed())
	{
		return;
	}
	// The flag is stored on the box before the call, so code that the call runs already finds the
	// new value.
	MsgBox->RepProperties.bShow = bShow;
	MsgBox->Clients_ShowMessageBox(bShow);
}

void UVornicGlobalRpcCaller::Server_DestroyWebBrowser_Implementation(AVornicWebBrowserGUIActor* GUI)
{
	if (IsValid(GUI) && !GUI->IsActorBeingDestroyed())
	{
		GUI->Clients_Destroy();
	}
}

void UVornicGlobalRpcCaller::Server_ClickDynamicMenuItem_Implementation(AVornicDynamicMenuGUIActor* InDynamicMenu, const FString& ItemID,
	AVornicController* /*User*/)
{
	if (!IsValid(InDynamicMenu) || InDynamicMenu->IsActorBeingDestroyed())
	{
		return;
	}
	// The click is the relay's own player's, whoever the call names.
	if (UVornicDynamicMenuItem* Item = InDynamicMenu->FindItemByID(ItemID))
	{
		// Only an ID the menu holds gets this far; an unknown one, perhaps of an item removed
		// meanwhile, is dropped without a log line.
		InDynamicMenu->OnItemClicked(Item, GetOwningController());
	}
}

void UVornicGlobalRpcCaller::Server_ShowDynamicMenu_Implementation(AVornicDynamicMenuGUIActor* InDynamicMenu, bool bShow)
{
	if (IsValid(InDynamicMenu) && !InDynamicMenu->IsActorBeingDestroyed())
	{
		InDynamicMenu->Clients_ShowDynamicMenu(bShow);
	}
}

// AI agents ----------------------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Server_AIAgentSendMessage_Implementation(const FString& AIAgentName, const FString& Value)
{
	// No rights are checked at this point: each player may write to an agent, and the agent is
	// picked by name in the game state.
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->AIAgentSendMessage(AIAgentName, Value);
	}
}
