// A viewer character for the relay tests: it remembers the interaction mode and the scene-building
// target that the relay hands it.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "GameFramework/Pawn.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "RelayTestCharacter.generated.h"

UCLASS()
class ARelayTestCharacter : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override
	{
		OutLocation = GetActorLocation();
		OutRotation = GetActorRotation();
	}
	void SetInteractionMode(EInteractionMode InMode) override { Modes.Add(InMode); }
	void SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info) override
	{
		Target = Node;
		TargetInfo = Info;
	}

	TArray<EInteractionMode> Modes;
	TWeakObjectPtr<AVornicTransformNode> Target;
	FVornicSetTargetInfo TargetInfo;
};
