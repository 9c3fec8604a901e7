#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAccountPopover.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopAccountPopover::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Account"), TEXT("Account"));
}

void UVornicNewPortalDesktopAccountPopover::BuildContent()
{
	NameText = AddLine(AccountName, 14.f, FVornicNewPortalStyle::Text(), TEXT("Bold"), TEXT("AccountPopoverName"));
	OrgText = AddLine(AccountOrg, 11.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"), TEXT("AccountPopoverOrg"));
	Bind(AddButton(TEXT("AccountEditProfile"), VornicNewPortalLoc(TEXT("EditProfile"), TEXT("Edit profile")), false), OnEditProfileClicked);
	Bind(AddButton(TEXT("AccountAvatar"), VornicNewPortalLoc(TEXT("Avatar"), TEXT("Avatar")), false), OnAvatarClicked);
	Bind(AddButton(TEXT("AccountSettings"), VornicNewPortalLoc(TEXT("Settings"), TEXT("Settings")), false), OnSettingsClicked);
	Bind(AddButton(TEXT("AccountLogOut"), VornicNewPortalLoc(TEXT("LogOut"), TEXT("Log out")), false), OnLogOutClicked);
}

void UVornicNewPortalDesktopAccountPopover::Bind(UButton* Button, FVornicDialogEvent& Event)
{
	TWeakObjectPtr<UVornicNewPortalDesktopAccountPopover> WeakThis(this);
	FVornicDialogEvent* Target = &Event;
	UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Target]()
	{
		if (WeakThis.IsValid())
		{
			Target->Broadcast();
		}
	});
}

void UVornicNewPortalDesktopAccountPopover::SetAccount(const FString& Name, const FString& Org)
{
	AccountName = Name;
	AccountOrg = Org;
	if (NameText)
	{
		NameText->SetText(FText::FromString(Name));
	}
	if (OrgText)
	{
		OrgText->SetText(FText::FromString(Org));
	}
}
