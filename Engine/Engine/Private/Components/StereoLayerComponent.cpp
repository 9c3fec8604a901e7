#include "Components/StereoLayerComponent.h"

#include "StereoRendering.h"

UStereoLayerComponent::UStereoLayerComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
}

void UStereoLayerComponent::SetTexture(UTexture* InTexture)
{
	if (Texture != InTexture)
	{
		Texture = InTexture;
		bIsDirty = true;
	}
}

void UStereoLayerComponent::SetQuadSize(FVector2D InQuadSize)
{
	if (QuadSize != InQuadSize)
	{
		QuadSize = InQuadSize;
		bIsDirty = true;
	}
}

void UStereoLayerComponent::SetPriority(int32 InPriority)
{
	if (Priority != InPriority)
	{
		Priority = InPriority;
		bIsDirty = true;
	}
}

void UStereoLayerComponent::MarkTextureForUpdate()
{
	bTextureNeedsUpdate = true;
}

IStereoLayers::FLayerDesc UStereoLayerComponent::MakeDesc() const
{
	IStereoLayers::FLayerDesc Desc;
	Desc.Id = LayerId;
	Desc.Priority = Priority;
	Desc.PositionType = StereoLayerType == SLT_WorldLocked ? IStereoLayers::WorldLocked
		: StereoLayerType == SLT_TrackerLocked			   ? IStereoLayers::TrackerLocked
														   : IStereoLayers::FaceLocked;
	// World-locked quads stand where the component is; the others relative to tracking or face.
	Desc.Transform = StereoLayerType == SLT_WorldLocked ? GetComponentTransform() : GetRelativeTransform();
	Desc.QuadSize = QuadSize;
	Desc.Texture = Texture;
	Desc.Flags = (bLiveTexture ? IStereoLayers::LAYER_FLAG_TEX_CONTINUOUS_UPDATE : 0u)
		| (bNoAlphaChannel ? IStereoLayers::LAYER_FLAG_TEX_NO_ALPHA_CHANNEL : 0u)
		| (bQuadPreserveTextureRatio ? IStereoLayers::LAYER_FLAG_QUAD_PRESERVE_TEX_RATIO : 0u)
		| (bSupportsDepth ? IStereoLayers::LAYER_FLAG_SUPPORT_DEPTH : 0u) | (IsVisible() ? 0u : IStereoLayers::LAYER_FLAG_HIDDEN);
	return Desc;
}

void UStereoLayerComponent::UpdateLayer()
{
	const IStereoLayers::FLayerDesc Desc = MakeDesc();
	const bool bChanged = bIsDirty || !bHasSubmitted || Desc.Flags != Submitted.Flags || !Desc.Transform.Equals(Submitted.Transform, 1e-6);
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Device = GetEngineStereoRenderingDevice();
	IStereoLayers* Layers = Device.IsValid() ? Device->GetStereoLayers() : nullptr;
	if (LayerOwner && LayerOwner != Layers)
	{
		// The device changed: the old layer went with it.
		LayerOwner = nullptr;
		LayerId = 0;
	}
	if (Layers && LayerId == 0)
	{
		LayerId = Layers->CreateLayer(Desc);
		LayerOwner = Layers;
	}
	else if (Layers && bChanged)
	{
		IStereoLayers::FLayerDesc WithId = Desc;
		WithId.Id = LayerId;
		Layers->SetLayerDesc(LayerId, WithId);
	}
	if (bChanged)
	{
		Submitted = Desc;
		Submitted.Id = LayerId;
		bHasSubmitted = true;
		bIsDirty = false;
	}
	if (bTextureNeedsUpdate || bLiveTexture)
	{
		if (Layers && LayerId != 0)
		{
			Layers->MarkTextureForUpdate(LayerId);
		}
		++NumTextureUpdates;
		bTextureNeedsUpdate = false;
	}
}

void UStereoLayerComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	UpdateLayer();
}

void UStereoLayerComponent::OnUnregister()
{
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Device = GetEngineStereoRenderingDevice();
	IStereoLayers* Layers = Device.IsValid() ? Device->GetStereoLayers() : nullptr;
	if (Layers && Layers == LayerOwner && LayerId != 0)
	{
		Layers->DestroyLayer(LayerId);
	}
	LayerId = 0;
	LayerOwner = nullptr;
	Super::OnUnregister();
}
