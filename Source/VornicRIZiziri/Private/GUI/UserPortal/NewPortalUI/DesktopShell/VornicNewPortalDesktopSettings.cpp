#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopSettings::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Settings"), TEXT("Settings"));
}

void UVornicNewPortalDesktopSettings::BuildContent()
{
	PageText = AddLine(TEXT("General"), 13.f, FVornicNewPortalStyle::Text3(), TEXT("Bold"), TEXT("SettingsPage"));
}

void UVornicNewPortalDesktopSettings::Open(int32 InCategory)
{
	Category = FMath::Clamp(InCategory, 0, 5);
	static const TCHAR* const Pages[] = {TEXT("General"), TEXT("Account"), TEXT("Devices"), TEXT("User interface"), TEXT("Enterprise"), TEXT("About")};
	OpenDialog();
	if (PageText)
	{
		PageText->SetText(FText::FromString(Pages[Category]));
	}
}
