#include "GameFramework/HUD.h"
#include "GameFramework/PlayerStart.h"

#include "Components/SceneComponent.h"
#include "GameFramework/PlayerController.h"

AHUD::AHUD()
{
	bShowHUD = true;
	bShowDebugInfo = false;
	SetHidden(true);
}

void AHUD::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	PlayerOwner = Cast<APlayerController>(GetOwner());
}

APawn* AHUD::GetOwningPawn() const
{
	return PlayerOwner ? PlayerOwner->GetPawn() : nullptr;
}

APlayerStart::APlayerStart()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("SceneComponent"))));
}
