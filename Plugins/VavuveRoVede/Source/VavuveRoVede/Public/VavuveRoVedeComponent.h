// The speech recogniser's component on a user's pawn: it takes its audio from an audio generator
// (the microphone capture), listens while active and reports each utterance's results on the game
// thread. Activating it begins a listening window; deactivating ends it.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "VavuveRoVedeTypes.h"
#include "VavuveRoVedeComponent.generated.h"

class UAudioGenerator;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnVavuveRoVedeListeningStarted);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnVavuveRoVedeResult, const FSTLSpeechResult&);

UCLASS(ClassGroup = (Speech), meta = (BlueprintSpawnableComponent))
class VAVUVEROVEDE_API UVavuveRoVedeComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVavuveRoVedeComponent();

	// The audio the recogniser hears from now on (null: none).
	void SetAudioGenerator(UAudioGenerator* Generator);
	UAudioGenerator* GetAudioGenerator() const;

	// Activating begins listening (the listening-started event fires); deactivating stops.
	void Activate(bool bReset = false) override;
	void Deactivate() override;

	// Hands a result to the listeners: a final one to the final-result event, every one to the
	// result event. Game thread only.
	void ReportResult(const FSTLSpeechResult& Result);

	UPROPERTY(BlueprintAssignable)
	FOnVavuveRoVedeListeningStarted OnListeningStarted;
	FOnVavuveRoVedeResult OnFinalResult;
	FOnVavuveRoVedeResult OnResult;

private:
	TWeakObjectPtr<UAudioGenerator> AudioGenerator;
};
