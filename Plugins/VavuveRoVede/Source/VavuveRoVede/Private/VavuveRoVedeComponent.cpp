#include "VavuveRoVedeComponent.h"

#include "Generators/AudioGenerator.h"

UVavuveRoVedeComponent::UVavuveRoVedeComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
	bAutoActivate = false;
}

void UVavuveRoVedeComponent::SetAudioGenerator(UAudioGenerator* Generator)
{
	AudioGenerator = Generator;
}

void UVavuveRoVedeComponent::Activate(bool bReset)
{
	const bool bWasActive = IsActive();
	Super::Activate(bReset);
	if (IsActive() && (!bWasActive || bReset))
	{
		OnListeningStarted.Broadcast();
	}
}

void UVavuveRoVedeComponent::Deactivate()
{
	Super::Deactivate();
}

void UVavuveRoVedeComponent::ReportResult(const FSTLSpeechResult& Result)
{
	OnResult.Broadcast(Result);
	if (Result.ResultType == ESTLResultType::Final)
	{
		OnFinalResult.Broadcast(Result);
	}
}

UAudioGenerator* UVavuveRoVedeComponent::GetAudioGenerator() const
{
	return AudioGenerator.Get();
}
