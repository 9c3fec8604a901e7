// Submixes: buses of the audio mixer. A sound is mixed into its submix (SoundSubmixObject, else the
// device's main submix); every submix is mixed into its parent (the main submix when it has none).
// Buffer listeners registered with a device for a submix receive that submix's output.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "SoundSubmix.generated.h"

UCLASS(Abstract)
class AUDIO_API USoundSubmixBase : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<USoundSubmixBase>> ChildSubmixes;
};

UCLASS(Abstract)
class AUDIO_API USoundSubmixWithParentBase : public USoundSubmixBase
{
	GENERATED_BODY()
public:
	// Null: the device's main submix.
	UPROPERTY(EditAnywhere)
	TObjectPtr<USoundSubmixBase> ParentSubmix = nullptr;

	// Moves this submix under InParent (null: the main submix), keeping the children lists right.
	void SetParentSubmix(USoundSubmixBase* InParent);
};

UCLASS(BlueprintType)
class AUDIO_API USoundSubmix : public USoundSubmixWithParentBase
{
	GENERATED_BODY()
public:
	// Linear gain of the submix's output (into its parent and for its listeners).
	UPROPERTY(EditAnywhere)
	float OutputVolume = 1.f;
};
