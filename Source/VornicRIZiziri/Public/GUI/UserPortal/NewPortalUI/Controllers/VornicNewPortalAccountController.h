// The portal's account controller: the user's display name, about text and photo, avatars and hands.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "VornicNewPortalAccountController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalAccountController : public UVornicNewPortalSubController
{
	GENERATED_BODY()
};
