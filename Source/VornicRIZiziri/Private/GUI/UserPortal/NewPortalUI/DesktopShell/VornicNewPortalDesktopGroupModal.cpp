#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopGroupModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Group"), TEXT("Group"));
}

void UVornicNewPortalDesktopGroupModal::OpenForAdd(const TArray<FString>& ContactNames)
{
	bEditing = false;
	EditedGroup.Reset();
	Members.Reset();
	OfferedContacts = ContactNames;
	OpenDialog();
}

void UVornicNewPortalDesktopGroupModal::OpenForEdit(const FString& GroupName, const TArray<FString>& MemberNames, const TArray<FString>& ContactNames)
{
	bEditing = true;
	EditedGroup = GroupName;
	Members = MemberNames;
	OfferedContacts = ContactNames;
	OpenDialog();
}
