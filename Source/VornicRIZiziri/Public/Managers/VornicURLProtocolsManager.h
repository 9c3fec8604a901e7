// The URL schemes the viewer handles (package, invitation and action links).
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicURLProtocolsManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicURLProtocolsManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
};
