// Records that the scene document reader hands to the nodes that asked for a read.
#pragma once

#include "CoreMinimal.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicRIZiziriEnums.h"

class AVornicVRCamera;
class AVornicDocumentNode;

// The result of a successful read. The instance the reader hands to its Finished delegate refers to
// the read's file path and render settings without owning them; a copy owns copies of both.
struct VORNICRIZIZIRI_API FVornicReaderEventData
{
	FVornicReaderEventData() = default;
	FVornicReaderEventData(const FVornicReaderEventData& Other) { *this = Other; }
	FVornicReaderEventData& operator=(const FVornicReaderEventData& Other);

	// The file path of the finished read (null when unknown).
	const FString* FilePath = nullptr;
	AVornicDocumentNode* DocumentNode = nullptr;
	// True unless a 3D object node of the document carries the attribute "ground".
	bool bNoGroundAttribute = true;
	bool bHasStartingPose = false;
	bool bEnableVRFlying = false;
	bool bDisableVRFlyingCollision = false;
	// The document's navigation number, -1 when it has none.
	int32 NavigationMode = -1;
	// Engine units and axes; zero when absent.
	FVector StartingPosition = FVector::ZeroVector;
	FVector StartingDirection = FVector::ZeroVector;
	float PlayerCameraFOV = 90.0f;
	// The first VR camera with a 360 image that carries "360Start".
	AVornicVRCamera* StartCamera360 = nullptr;
	// The document's render settings, null when it has no render-info record.
	const FVornicRenderInfo* RenderSettings = nullptr;
	int32 UnitsLabelFlag = 0;
	float SceneLightsPowerFactor = 1.0f;
	TArray<FString> CatalogURLs;

	FString GetFilePath() const { return FilePath ? *FilePath : FString(); }
	// Points the record at its own copies of the path and the settings.
	void SetFilePath(const FString& Path);
	void SetRenderSettings(const FVornicRenderInfo& Settings);

private:
	TSharedPtr<FString> OwnedFilePath;
	TSharedPtr<FVornicRenderInfo> OwnedRenderSettings;
};

// The document's navigation kind 3 asks for explore navigation.
inline bool IsExploreNavigationMode(int32 NavigationKind)
{
	return NavigationKind == 3;
}

// The viewer navigation of a document's navigation kind: 1 mechanical, 2 desktop with flying
// (bOutFly set), anything else desktop. bOutFly is cleared first.
inline ENavigationMode ToNavigationMode(int32 NavigationKind, bool& bOutFly)
{
	bOutFly = false;
	if (NavigationKind == 2)
	{
		bOutFly = true;
		return ENavigationMode::eDesktop;
	}
	return NavigationKind == 1 ? ENavigationMode::eMechanical : ENavigationMode::eDesktop;
}
