// Records that the scene document reader hands to the nodes that asked for a read.
#pragma once

#include "CoreMinimal.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicRIZiziriEnums.h"

class AVornicVRCamera;
class AVornicDocumentNode;

// What a finished read reports: the node that was read and the document it came from.
struct VORNICRIZIZIRI_API FVornicReaderEventData
{
	AVornicDocumentNode* Document = nullptr;
	FString Path;
	bool bSuccess = false;

	// The document's start settings, read by the game state when the scene opens.
	bool bNoGroundNode = true;
	bool bHasStartView = false;
	bool bEnableVRFlying = false;
	bool bDisableVRFlyingCollision = false;
	// The scene graph's navigation kind: 1 mechanical, 2 desktop flying, 3 explore, else desktop.
	int32 NavigationMode = 0;
	FVector StartPosition = FVector::ZeroVector;
	FVector StartDirection = FVector::ForwardVector;
	float FieldOfView = 90.0f;
	AVornicVRCamera* StartCamera = nullptr;
	TOptional<FVornicRenderInfo> RenderInfo;
	int32 UnitsFlag = 0;
	float LightsPowerFactor = 1.0f;
	TArray<FString> Catalogs;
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
