// UTouchInterface: the on-screen touch controls a player controller shows (virtual joysticks and
// buttons): where each sits and which keys its thumb drives. Headless: data that the HUD and
// tests read; a player controller holds the active one.
#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Math/Vector2D.h"
#include "UObject/Object.h"
#include "TouchInterface.generated.h"

USTRUCT(BlueprintType)
struct ENGINE_API FTouchInputControl
{
	GENERATED_BODY()

	// Centre on screen; values of 1 or less are fractions of the screen, larger ones pixels.
	UPROPERTY(EditAnywhere)
	FVector2D Center = FVector2D(0.0, 0.0);
	UPROPERTY(EditAnywhere)
	FVector2D VisualSize = FVector2D(60.0, 60.0);
	UPROPERTY(EditAnywhere)
	FVector2D ThumbSize = FVector2D(30.0, 30.0);
	UPROPERTY(EditAnywhere)
	FVector2D InteractionSize = FVector2D(60.0, 60.0);
	UPROPERTY(EditAnywhere)
	FVector2D InputScale = FVector2D(1.0, 1.0);
	// The key the thumb's position drives (an axis), and the key a tap presses.
	UPROPERTY(EditAnywhere)
	FKey MainInputKey;
	UPROPERTY(EditAnywhere)
	FKey AltInputKey;
};

UCLASS(BlueprintType)
class ENGINE_API UTouchInterface : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	TArray<FTouchInputControl> Controls;
	UPROPERTY(EditAnywhere)
	float ActiveOpacity = 1.0f;
	UPROPERTY(EditAnywhere)
	float InactiveOpacity = 0.1f;
	UPROPERTY(EditAnywhere)
	float TimeUntilDeactive = 0.5f;
	UPROPERTY(EditAnywhere)
	float TimeUntilReset = 2.0f;
	UPROPERTY(EditAnywhere)
	bool bPreventRecenter = false;
};
