// UNiagaraSystem: a particle effect asset. Here it is the effect's description: the names of the
// user parameters it exposes. Described in Content/ with Type = NiagaraSystem and one
// [UserParameter] section (Name = ...) per parameter.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "NiagaraSystem.generated.h"

UCLASS(BlueprintType)
class NIAGARA_API UNiagaraSystem : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TArray<FName> UserParameterNames;

	bool HasUserParameter(FName Name) const { return UserParameterNames.Contains(Name); }
};
