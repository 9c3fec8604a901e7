// The room's side of applying a scene state: the room's list of applied states and letting go of
// the nodes the local player holds.
#include "Characters/VornicCharacterInterface.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"

void AVornicSceneState::NoteSceneState(const UObject* Context, const FVornicGUID& Key, bool bInitial)
{
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Context))
	{
		Session->NoteSceneState(Key, bInitial);
	}
}

// Returns a copy, so callers cannot alter the session's list. An empty result can mean no session
// as well as no applied state.
TArray<FString> AVornicSceneState::GetRoomAppliedSceneStates(const UObject* Context)
{
	const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Context);
	return Session ? Session->AppliedStates : TArray<FString>();
}

// Covers both ways a local pawn can have hold of a node: grabs in its interaction handler, and the
// scene build target. Test decides per node, and nodes that fail it stay held.
void AVornicSceneState::ReleaseRoomModels(const UObject* Context, TFunctionRef<bool(AVornicTransformNode*)> Test)
{
	UWorld* World = Context ? Context->GetWorld() : nullptr;
	if (!World)
	{
		return;
	}
	for (const TWeakObjectPtr<AActor>& Entry : World->GetPlayerControllerActors())
	{
		const APlayerController* Controller = Cast<APlayerController>(Entry.Get());
		// On a server the list also holds the controllers of remote players; those are passed over
		// here.
		APawn* Pawn = Controller && Controller->IsLocalController() ? Controller->GetPawn() : nullptr;
		if (!IsValid(Pawn))
		{
			continue;
		}
		if (UVornicInteractionHandler* Handler = Pawn->FindComponentByClass<UVornicInteractionHandler>())
		{
			TArray<int32> Ids;
			// The ids are copied out first, so that EndGrab may change the interaction map without
			// disturbing the loop.
			Handler->GetAllInteractionData().GetKeys(Ids);
			for (const int32 Id : Ids)
			{
				AVornicTransformNode* Held = Handler->IsGrabbing(Id) ? Handler->GetGrabbed(Id) : nullptr;
				if (IsValid(Held) && Test(Held))
				{
					Handler->EndGrab(Id);
				}
			}
		}
		if (IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(Pawn))
		{
			int32 InteractionId = -1;
			AVornicTransformNode* Target = Character->GetSceneBuildTarget(InteractionId);
			if (IsValid(Target) && Test(Target))
			{
				FVornicSetTargetInfo Info;
				Info.bSwapTarget = true;
				Info.InteractionID = InteractionId;
				Character->SetSceneBuildTarget(nullptr, Info);
			}
		}
	}
}
