// IStereoLayers: quads a stereo device composites over (or under) the rendered eyes on its own,
// each with a texture, a size and a place relative to the world, the tracking space or the face.
// A device that offers them returns this interface from IStereoRendering::GetStereoLayers.
#pragma once

#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "Math/Vector2D.h"

class UTexture;

class ENGINE_API IStereoLayers
{
public:
	enum ELayerType : uint8
	{
		WorldLocked = 0,
		TrackerLocked = 1,
		FaceLocked = 2,
	};
	enum ELayerFlags : uint32
	{
		// The texture changes every frame (drawn again on each submission).
		LAYER_FLAG_TEX_CONTINUOUS_UPDATE = 1u << 0,
		// The texture's alpha is ignored: the quad is opaque.
		LAYER_FLAG_TEX_NO_ALPHA_CHANNEL = 1u << 1,
		// The quad keeps the texture's aspect ratio (its height follows the width).
		LAYER_FLAG_QUAD_PRESERVE_TEX_RATIO = 1u << 2,
		// The quad is depth-tested against the scene.
		LAYER_FLAG_SUPPORT_DEPTH = 1u << 3,
		// The layer exists but is not shown.
		LAYER_FLAG_HIDDEN = 1u << 4,
	};

	struct FLayerDesc
	{
		uint32 Id = 0;
		int32 Priority = 0;
		ELayerType PositionType = WorldLocked;
		FTransform Transform = FTransform::Identity;
		FVector2D QuadSize = FVector2D(100.0, 100.0);
		UTexture* Texture = nullptr;
		uint32 Flags = 0;
	};

	virtual ~IStereoLayers() = default;
	// A new layer from the description; its id (never 0).
	virtual uint32 CreateLayer(const FLayerDesc& Desc) = 0;
	virtual void DestroyLayer(uint32 LayerId) = 0;
	virtual void SetLayerDesc(uint32 LayerId, const FLayerDesc& Desc) = 0;
	// False for an unknown id.
	virtual bool GetLayerDesc(uint32 LayerId, FLayerDesc& OutDesc) = 0;
	// The layer's texture was drawn again and is to be sent once more.
	virtual void MarkTextureForUpdate(uint32 LayerId) { (void)LayerId; }
};
