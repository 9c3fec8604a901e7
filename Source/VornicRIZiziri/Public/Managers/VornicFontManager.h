// The fonts of the scene's texts, kept by one actor that the server spawns.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicFontManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicFontManager : public AActor
{
	GENERATED_BODY()

public:
	AVornicFontManager();
};
