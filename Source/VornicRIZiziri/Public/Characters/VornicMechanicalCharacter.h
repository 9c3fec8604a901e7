// The mechanical character: an orbit camera around the scene's target.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "VornicMechanicalCharacter.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicMechanicalCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	AVornicMechanicalCharacter();

	// The orbit camera, null when the character has none.
	UCameraComponent* GetMechanicalCamera() const { return MechanicalCamera; }

	UPROPERTY()
	UCameraComponent* MechanicalCamera = nullptr;
};
