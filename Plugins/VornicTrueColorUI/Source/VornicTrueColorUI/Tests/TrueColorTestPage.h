// The page the true-colour tests hang in the world: a user widget whose tree the test builds.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "TrueColorTestPage.generated.h"

UCLASS()
class UTrueColorTestPage : public UUserWidget
{
	GENERATED_BODY()
};
