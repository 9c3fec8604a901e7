// The scene-state action: applies a scene state of its package, by index or by name and key. An
// empty one serves as a node's placeholder responder.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Data/VornicGUID.h"
#include "VornicActionSceneStateComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionSceneStateComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	void SetByIndex(bool b) { bByIndex = b; }
	void SetIndex(int32 InIndex) { Index = InIndex; }
	void SetName(FString InName) { StateName = MoveTemp(InName); }
	void SetGUID(FVornicGUID InGuid) { StateGUID = InGuid; }
	void SetSceneStatePackageID(int32 InPackageID) { SceneStatePackageID = InPackageID; }

	bool bByIndex = false;
	int32 Index = 0;
	FString StateName;
	FVornicGUID StateGUID;
	int32 SceneStatePackageID = -1;
};
