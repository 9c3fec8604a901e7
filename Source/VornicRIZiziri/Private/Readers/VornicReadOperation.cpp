#include "Readers/VornicReadOperation.h"

FVornicReaderEventData& FVornicReaderEventData::operator=(const FVornicReaderEventData& Other)
{
	if (this == &Other)
	{
		return *this;
	}
	DocumentNode = Other.DocumentNode;
	bNoGroundAttribute = Other.bNoGroundAttribute;
	bHasStartingPose = Other.bHasStartingPose;
	bEnableVRFlying = Other.bEnableVRFlying;
	bDisableVRFlyingCollision = Other.bDisableVRFlyingCollision;
	NavigationMode = Other.NavigationMode;
	StartingPosition = Other.StartingPosition;
	StartingDirection = Other.StartingDirection;
	PlayerCameraFOV = Other.PlayerCameraFOV;
	StartCamera360 = Other.StartCamera360;
	UnitsLabelFlag = Other.UnitsLabelFlag;
	SceneLightsPowerFactor = Other.SceneLightsPowerFactor;
	CatalogURLs = Other.CatalogURLs;
	// A copy owns copies of what the original only refers to.
	FilePath = nullptr;
	OwnedFilePath.Reset();
	if (Other.FilePath)
	{
		SetFilePath(*Other.FilePath);
	}
	RenderSettings = nullptr;
	OwnedRenderSettings.Reset();
	if (Other.RenderSettings)
	{
		SetRenderSettings(*Other.RenderSettings);
	}
	return *this;
}

void FVornicReaderEventData::SetFilePath(const FString& Path)
{
	OwnedFilePath = MakeShared<FString>(Path);
	FilePath = OwnedFilePath.Get();
}

void FVornicReaderEventData::SetRenderSettings(const FVornicRenderInfo& Settings)
{
	OwnedRenderSettings = MakeShared<FVornicRenderInfo>(Settings);
	RenderSettings = OwnedRenderSettings.Get();
}
