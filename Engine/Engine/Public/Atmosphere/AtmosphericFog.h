// AAtmosphericFog: a level's atmosphere; its root is the atmospheric fog component.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Info.h"
#include "UObject/ObjectPtr.h"
#include "AtmosphericFog.generated.h"

class UAtmosphericFogComponent;

UCLASS()
class ENGINE_API AAtmosphericFog : public AInfo
{
	GENERATED_BODY()
public:
	AAtmosphericFog();

	UAtmosphericFogComponent* GetAtmosphericFogComponent() const { return AtmosphericFogComponent; }

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UAtmosphericFogComponent> AtmosphericFogComponent;
};
