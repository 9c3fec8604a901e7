// The stereo-layer component: one layer on a device that offers layers, re-described only when its
// texture, size, priority, visibility or place changed, texture updates sent when marked (every
// submission for a live texture), destroyed with the component; without a device it records only.

#include "Components/StereoLayerComponent.h"
#include "Engine/Texture2D.h"
#include "StereoRendering.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class FRecordingStereoLayers : public IStereoRendering, public IStereoLayers
	{
	public:
		bool IsStereoEnabled() const override { return true; }
		bool EnableStereo(bool bStereo) override { return bStereo; }
		void AdjustViewRect(int32, int32&, int32&, uint32&, uint32&) const override {}
		void CalculateStereoViewOffset(const int32, FRotator&, const float, FVector&) override {}
		FMatrix GetStereoProjectionMatrix(const int32) const override { return FMatrix::Identity; }
		IStereoLayers* GetStereoLayers() override { return this; }

		uint32 CreateLayer(const FLayerDesc& Desc) override
		{
			Layers.Add(++NextId, Desc);
			++Creates;
			return NextId;
		}
		void DestroyLayer(uint32 LayerId) override { Layers.Remove(LayerId); }
		void SetLayerDesc(uint32 LayerId, const FLayerDesc& Desc) override
		{
			Layers.Add(LayerId, Desc);
			++Sets;
		}
		bool GetLayerDesc(uint32 LayerId, FLayerDesc& OutDesc) override
		{
			const FLayerDesc* Found = Layers.Find(LayerId);
			if (Found)
			{
				OutDesc = *Found;
			}
			return Found != nullptr;
		}
		void MarkTextureForUpdate(uint32 LayerId) override { ++TextureUpdates.FindOrAdd(LayerId); }

		TMap<uint32, FLayerDesc> Layers;
		TMap<uint32, int32> TextureUpdates;
		uint32 NextId = 0;
		int32 Creates = 0;
		int32 Sets = 0;
	};

	class StereoLayerComponentTest : public testing::Test
	{
	protected:
		void TearDown() override { GetEngineStereoRenderingDevice().Reset(); }
	};
}

TEST_F(StereoLayerComponentTest, KeepsOneLayerOnTheDeviceAndDescribesItAgainOnlyOnChange)
{
	TSharedPtr<FRecordingStereoLayers, ESPMode::ThreadSafe> Device = MakeShared<FRecordingStereoLayers, ESPMode::ThreadSafe>();
	GetEngineStereoRenderingDevice() = Device;
	UStereoLayerComponent* Layer = NewObject<UStereoLayerComponent>(GetTransientPackage());
	UTexture2D* Texture = UTexture2D::CreateTransient(8, 8);
	Layer->bLiveTexture = false;
	Layer->bNoAlphaChannel = false;
	Layer->bQuadPreserveTextureRatio = false;
	Layer->SetTexture(Texture);
	Layer->SetQuadSize(FVector2D(11.0, 4.4));
	Layer->SetPriority(1000);
	Layer->SetRelativeLocation(FVector(100.0, 36.0, 25.0));

	Layer->UpdateLayer();
	ASSERT_EQ(Device->Creates, 1);
	const uint32 Id = Layer->GetLayerId();
	ASSERT_NE(Id, 0u);
	IStereoLayers::FLayerDesc Desc;
	ASSERT_TRUE(Device->GetLayerDesc(Id, Desc));
	EXPECT_EQ(Desc.Texture, Texture);
	EXPECT_EQ(Desc.QuadSize, FVector2D(11.0, 4.4));
	EXPECT_EQ(Desc.Priority, 1000);
	EXPECT_EQ(Desc.PositionType, IStereoLayers::FaceLocked);
	EXPECT_EQ(Desc.Transform.GetLocation(), FVector(100.0, 36.0, 25.0)) << "face-locked: relative to the face";
	EXPECT_EQ(Desc.Flags, 0u);

	// Nothing changed: nothing is sent.
	Layer->UpdateLayer();
	EXPECT_EQ(Device->Sets, 0);
	EXPECT_EQ(Device->TextureUpdates.FindRef(Id), 0);

	struct FCase
	{
		const char* What;
		TFunction<void()> Change;
		uint32 Flags;
	};
	const FCase Cases[] = {
		{"size", [Layer]() { Layer->SetQuadSize(FVector2D(22.0, 4.4)); }, 0u},
		{"place", [Layer]() { Layer->SetRelativeLocation(FVector(100.0, -36.0, -25.0)); }, 0u},
		{"hidden", [Layer]() { Layer->SetVisibility(false, true); }, IStereoLayers::LAYER_FLAG_HIDDEN},
		{"shown", [Layer]() { Layer->SetVisibility(true, true); }, 0u},
		{"dirty", [Layer]() { Layer->MarkStereoLayerDirty(); }, 0u},
	};
	int32 Sets = 0;
	for (const FCase& Case : Cases)
	{
		Case.Change();
		Layer->UpdateLayer();
		Layer->UpdateLayer();
		EXPECT_EQ(Device->Sets, ++Sets) << Case.What << ": once";
		ASSERT_TRUE(Device->GetLayerDesc(Id, Desc));
		EXPECT_EQ(Desc.Flags, Case.Flags) << Case.What;
	}
	EXPECT_EQ(Desc.QuadSize, FVector2D(22.0, 4.4));
	EXPECT_EQ(Desc.Transform.GetLocation(), FVector(100.0, -36.0, -25.0));

	Layer->MarkTextureForUpdate();
	Layer->UpdateLayer();
	Layer->UpdateLayer();
	EXPECT_EQ(Device->TextureUpdates.FindRef(Id), 1) << "a marked texture is sent once";
	Layer->bLiveTexture = true;
	Layer->UpdateLayer();
	Layer->UpdateLayer();
	EXPECT_EQ(Device->TextureUpdates.FindRef(Id), 3) << "a live texture is sent on every submission";
	EXPECT_EQ(Layer->GetSubmittedDesc().Flags, IStereoLayers::LAYER_FLAG_TEX_CONTINUOUS_UPDATE);

	Layer->OnUnregister();
	EXPECT_FALSE(Device->Layers.Contains(Id));
	EXPECT_EQ(Layer->GetLayerId(), 0u);
}

TEST_F(StereoLayerComponentTest, WithoutADeviceTheComponentRecordsWhatItWouldSubmit)
{
	UStereoLayerComponent* Layer = NewObject<UStereoLayerComponent>(GetTransientPackage());
	EXPECT_FALSE(Layer->HasSubmitted());
	Layer->bNoAlphaChannel = true;
	Layer->bSupportsDepth = true;
	Layer->StereoLayerType = SLT_WorldLocked;
	Layer->SetQuadSize(FVector2D(5.0, 3.0));
	Layer->MarkTextureForUpdate();
	Layer->UpdateLayer();
	EXPECT_TRUE(Layer->HasSubmitted());
	EXPECT_EQ(Layer->GetLayerId(), 0u);
	EXPECT_EQ(Layer->GetSubmittedDesc().QuadSize, FVector2D(5.0, 3.0));
	EXPECT_EQ(Layer->GetSubmittedDesc().PositionType, IStereoLayers::WorldLocked);
	EXPECT_EQ(Layer->GetSubmittedDesc().Flags, IStereoLayers::LAYER_FLAG_TEX_NO_ALPHA_CHANNEL | IStereoLayers::LAYER_FLAG_SUPPORT_DEPTH);
	EXPECT_EQ(Layer->GetNumTextureUpdates(), 1);

	// A device installed later gets the layer at the next submission.
	TSharedPtr<FRecordingStereoLayers, ESPMode::ThreadSafe> Device = MakeShared<FRecordingStereoLayers, ESPMode::ThreadSafe>();
	GetEngineStereoRenderingDevice() = Device;
	Layer->UpdateLayer();
	EXPECT_EQ(Device->Creates, 1);
	EXPECT_NE(Layer->GetLayerId(), 0u);
}
