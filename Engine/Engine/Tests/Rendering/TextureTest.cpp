// Textures as data: transient textures, mip data locking and region updates, render targets.

#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "Engine/TextureRenderTarget2D.h"
#include "RHICommandList.h"
#include "TextureResource.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(Textures, TransientTextureSizesAndRefusals)
{
	UTexture2D* T = UTexture2D::CreateTransient(8, 4, PF_B8G8R8A8);
	ASSERT_NE(T, nullptr);
	EXPECT_EQ(T->GetSizeX(), 8);
	EXPECT_EQ(T->GetSizeY(), 4);
	EXPECT_EQ(T->GetPixelFormat(), PF_B8G8R8A8);
	EXPECT_EQ(T->GetNumMips(), 1);
	EXPECT_TRUE(T->SRGB);
	EXPECT_EQ(T->GetPlatformData()->Mips[0].BulkData.GetBulkDataSize(), 8 * 4 * 4);
	UTexture2D* F = UTexture2D::CreateTransient(2, 2, PF_A32B32G32R32F);
	ASSERT_NE(F, nullptr);
	EXPECT_EQ(F->GetPlatformData()->Mips[0].BulkData.GetBulkDataSize(), 2 * 2 * 16);
	// Sizes and formats that are not allowed.
	EXPECT_EQ(UTexture2D::CreateTransient(0, 4), nullptr);
	EXPECT_EQ(UTexture2D::CreateTransient(-1, 4), nullptr);
	EXPECT_EQ(UTexture2D::CreateTransient(UTexture2D::MaxTextureSize + 1, 1), nullptr);
	EXPECT_EQ(UTexture2D::CreateTransient(4, 4, PF_DXT1), nullptr);
	UTextureCube* Cube = UTextureCube::CreateTransient(4);
	ASSERT_NE(Cube, nullptr);
	EXPECT_EQ(Cube->GetPlatformData()->Mips[0].BulkData.GetBulkDataSize(), 6 * 4 * 4 * 4);
}

TEST(Textures, AReleasedResourceLetsGoOfItsRHITextureAndIsMadeAgainWhenAskedFor)
{
	UTexture2D* T = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	ASSERT_NE(T, nullptr);
	const FTextureRHIRef Held = T->GetResource()->TextureRHI;
	ASSERT_TRUE(Held.IsValid());
	EXPECT_EQ(Held.GetRefCount(), 2u);
	T->ReleaseResource();
	EXPECT_EQ(Held.GetRefCount(), 1u) << "only this test still holds the RHI texture";
	T->ReleaseResource();
	FTextureResource* Again = T->GetResource();
	ASSERT_NE(Again, nullptr);
	EXPECT_EQ(Again->GetSizeX(), 4u);
}

TEST(Textures, LockWriteUnlockAndRegions)
{
	UTexture2D* T = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	FByteBulkData& Bulk = T->GetPlatformData()->Mips[0].BulkData;
	uint8* Data = static_cast<uint8*>(Bulk.Lock(LOCK_READ_WRITE));
	ASSERT_NE(Data, nullptr);
	EXPECT_EQ(Bulk.Lock(LOCK_READ_WRITE), nullptr); // already locked
	Data[0] = 255;
	Bulk.Unlock();
	T->UpdateResource();
	EXPECT_EQ(T->GetResourceUpdateCount(), 1);
	EXPECT_EQ(Bulk.GetData()[0], 255);

	// A 2x2 region at (3, 3) is clipped to the last pixel; the cleanup runs once.
	uint8 Src[2 * 2 * 4];
	for (int32 i = 0; i < 16; ++i)
	{
		Src[i] = uint8(10 + i);
	}
	FUpdateTextureRegion2D Region(3, 3, 0, 0, 2, 2);
	int32 Cleanups = 0;
	T->UpdateTextureRegions(0, 1, &Region, 2 * 4, 4, Src, [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
	EXPECT_EQ(Cleanups, 1);
	const TArray<uint8>& Pixels = Bulk.GetData();
	EXPECT_EQ(Pixels[(3 * 4 + 3) * 4], 10);
	EXPECT_EQ(Pixels[(3 * 4 + 2) * 4], 0);
	// A wrong bytes-per-pixel is refused but still cleaned up.
	T->UpdateTextureRegions(0, 1, &Region, 2 * 4, 3, Src, [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
	EXPECT_EQ(Cleanups, 2);
	EXPECT_EQ(Pixels[(3 * 4 + 3) * 4 + 1], 11);

	EXPECT_TRUE(T->GenerateMipChain());
	EXPECT_EQ(T->GetNumMips(), 3);
	EXPECT_EQ(T->GetPlatformData()->Mips[2].SizeX, 1);
}

TEST(Textures, RenderTargetFormatsClearAndReadBack)
{
	UTextureRenderTarget2D* RT = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
	RT->ClearColor = FLinearColor(0, 0, 1, 1);
	RT->InitAutoFormat(3, 2);
	EXPECT_EQ(RT->SizeX, 3);
	EXPECT_EQ(RT->SizeY, 2);
	EXPECT_EQ(RT->GetFormat(), PF_FloatRGBA);
	TArray<FColor> Read;
	ASSERT_TRUE(RT->GameThread_GetRenderTargetResource()->ReadPixels(Read));
	ASSERT_EQ(Read.Num(), 6);
	EXPECT_EQ(Read[5], FColor(0, 0, 255, 255));
	EXPECT_TRUE(RT->SetPixel(2, 1, FLinearColor(1, 0, 0, 1)));
	EXPECT_FALSE(RT->SetPixel(3, 0, FLinearColor::White));
	ASSERT_TRUE(RT->GameThread_GetRenderTargetResource()->ReadPixels(Read));
	EXPECT_EQ(Read[5], FColor(255, 0, 0, 255));
	RT->UpdateResourceImmediate(true);
	EXPECT_EQ(RT->GetPixel(2, 1), FLinearColor(0, 0, 1, 1));

	RT->InitCustomFormat(5, 5, PF_B8G8R8A8, false);
	EXPECT_EQ(RT->GetFormat(), PF_B8G8R8A8);
	EXPECT_EQ(RT->GameThread_GetRenderTargetResource()->GetSizeXY(), FIntPoint(5, 5));
	RT->ResizeTarget(0, 100000);
	EXPECT_EQ(RT->SizeX, 1);
	EXPECT_EQ(RT->SizeY, UTexture2D::MaxTextureSize);
	RT->ResizeTarget(4, 4);
	EXPECT_FALSE(RT->WritePixels(TArray<FLinearColor>()));
}

TEST(Textures, ACommandListUpdateOfARenderTargetsTextureWritesItsPixels)
{
	UTextureRenderTarget2D* RT = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
	RT->InitCustomFormat(3, 2, PF_G8, true);
	RT->ClearToColor(FLinearColor::Black);
	FRHICommandListImmediate& Commands = FRHICommandListExecutor::GetImmediateCommandList();
	FRHITexture* Texture = RT->GameThread_GetRenderTargetResource()->GetRenderTargetTexture();
	ASSERT_NE(Texture, nullptr);
	// Two rows of two bytes from a source three bytes a row, written at (1, 0).
	const uint8 Source[] = {51, 102, 0, 153, 204, 0};
	const uint32 Revision = RT->GetPixelRevision();
	Commands.UpdateTexture2D(Texture, 0, FUpdateTextureRegion2D(1, 0, 0, 0, 2, 2), 3, Source);
	EXPECT_GT(RT->GetPixelRevision(), Revision);
	EXPECT_EQ(RT->GetPixel(0, 0), FLinearColor(0, 0, 0, 1));
	EXPECT_EQ(RT->GetPixel(1, 0), FLinearColor(0.2f, 0.2f, 0.2f, 1));
	EXPECT_EQ(RT->GetPixel(2, 1), FLinearColor(0.8f, 0.8f, 0.8f, 1));

	// Outside the target, from a short row or into another mip: nothing is written.
	const uint32 Before = RT->GetPixelRevision();
	Commands.UpdateTexture2D(Texture, 0, FUpdateTextureRegion2D(2, 0, 0, 0, 2, 1), 3, Source);
	Commands.UpdateTexture2D(Texture, 0, FUpdateTextureRegion2D(0, 0, 0, 0, 3, 1), 2, Source);
	Commands.UpdateTexture2D(Texture, 1, FUpdateTextureRegion2D(0, 0, 0, 0, 1, 1), 3, Source);
	EXPECT_EQ(RT->GetPixelRevision(), Before);

	// Four bytes a pixel, blue first, into a linear colour target.
	RT->InitCustomFormat(1, 1, PF_B8G8R8A8, true);
	const uint8 Texel[] = {0, 0, 255, 255};
	Commands.UpdateTexture2D(RT->GameThread_GetRenderTargetResource()->GetRenderTargetTexture(), 0, FUpdateTextureRegion2D(0, 0, 0, 0, 1, 1), 4, Texel);
	EXPECT_EQ(RT->GetPixel(0, 0), FLinearColor(1, 0, 0, 1));
}
