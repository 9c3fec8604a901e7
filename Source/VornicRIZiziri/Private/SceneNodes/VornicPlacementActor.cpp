#include "SceneNodes/VornicPlacementActor.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "SceneNodes/VornicDocumentNode.h"

AVornicPlacementActor* AVornicPlacementActor::Spawn(AActor* WorldContext, const FString& ScenePath, const FTransform& Transform,
	bool bInNoTransform, bool bInSecondFlag)
{
	if (!IsValid(WorldContext) || !WorldContext->HasAuthority())
	{
		return nullptr;
	}
	UWorld* World = WorldContext->GetWorld();
	if (!World)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AVornicPlacementActor* Actor = World->SpawnActor<AVornicPlacementActor>(Transform.GetLocation(), Transform.Rotator(), Params);
	if (!Actor)
	{
		return nullptr;
	}
	Actor->TheDocument = AVornicDocumentNode::SpawnNewDocumentNode(World, ScenePath, false);
	Actor->ItemLocation = ScenePath;
	Actor->PlacementTransform = Transform;
	Actor->bNoTransform = bInNoTransform;
	Actor->bSecondFlag = bInSecondFlag;
	return Actor;
}

void AVornicPlacementActor::CatalogItemSetup(const FVornicSetTargetInfo& Info, AVornicController* Controller)
{
	CatalogTargetInfo = Info;
	CatalogController = Controller;
	Start();
}

void AVornicPlacementActor::OnRep_TheDocument()
{
	// The document arrived on this client; the placement itself runs on the authority.
}
