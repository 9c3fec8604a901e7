// Keeps the features the open package enables: the permission record of the main document.
#pragma once

#include "CoreMinimal.h"
#include "System/VornicDeviceGraphics.h"
#include "UObject/Object.h"
#include "VornicFeatureManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicFeatureManager : public UObject
{
	GENERATED_BODY()

public:
	// Replaces the whole record (the reader actor, once the main document has been read).
	void SetPermGUISettings(const FVornicPermissionGUISettingData& Settings) { PermGUISettings = Settings; }
	const FVornicPermissionGUISettingData& GetPermGUISettings() const { return PermGUISettings; }

private:
	FVornicPermissionGUISettingData PermGUISettings;
};
