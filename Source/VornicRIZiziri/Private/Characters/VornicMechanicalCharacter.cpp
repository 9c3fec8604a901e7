#include "Characters/VornicMechanicalCharacter.h"

#include "Camera/CameraComponent.h"

AVornicMechanicalCharacter::AVornicMechanicalCharacter()
{
	MechanicalCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("MechanicalCamera"));
	MechanicalCamera->SetupAttachment(GetRootComponent());
}
