#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopProfileModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopProfileModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Profile"), TEXT("Profile"));
}

void UVornicNewPortalDesktopProfileModal::BuildContent()
{
	Bind(AddButton(TEXT("ProfileSave"), VornicNewPortalLoc(TEXT("Save"), TEXT("Save")), true), OnSave);
}

void UVornicNewPortalDesktopProfileModal::Bind(UButton* Button, FVornicDialogEvent& Event)
{
	TWeakObjectPtr<UVornicNewPortalDesktopProfileModal> WeakThis(this);
	FVornicDialogEvent* Target = &Event;
	UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Target]()
	{
		if (WeakThis.IsValid())
		{
			Target->Broadcast();
		}
	});
}

void UVornicNewPortalDesktopProfileModal::Open(int32 Mode)
{
	Page = Mode == 1 ? 1 : 0;
	OpenDialog();
}
