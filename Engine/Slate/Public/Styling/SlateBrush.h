// FSlateBrush: how a widget fills a rectangle: a solid colour, an image (a texture, a render target
// or a material), a nine-sliced box or border, or a rounded box with an outline; tinted.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Layout/Margin.h"
#include "Math/Box2D.h"
#include "Math/Vector4.h"
#include "Styling/SlateColor.h"
#include "UObject/ObjectPtr.h"
#include "SlateBrush.generated.h"

class UObject;

UENUM(BlueprintType)
namespace ESlateBrushDrawType
{
	enum Type : int
	{
		NoDrawType,
		// Nine-sliced: the margin's corners keep their size, the middle stretches.
		Box,
		// Only the nine-sliced frame; the middle is left empty.
		Border,
		Image,
		// A box with rounded corners and an optional outline.
		RoundedBox,
	};
}

UENUM(BlueprintType)
namespace ESlateBrushTileType
{
	enum Type : int
	{
		NoTile,
		Horizontal,
		Vertical,
		Both,
	};
}

UENUM(BlueprintType)
namespace ESlateBrushMirrorType
{
	enum Type : int
	{
		NoMirror,
		Horizontal,
		Vertical,
		Both,
	};
}

UENUM(BlueprintType)
namespace ESlateBrushRoundingType
{
	enum Type : int
	{
		// Corner radii as given.
		FixedRadius,
		// Every corner the radius of half the height (a pill).
		HalfHeightRadius,
	};
}

USTRUCT(BlueprintType)
struct SLATE_API FSlateBrushOutlineSettings
{
	GENERATED_BODY()

	FSlateBrushOutlineSettings() = default;
	FSlateBrushOutlineSettings(const FVector4& InRadii) : CornerRadii(InRadii) {}
	FSlateBrushOutlineSettings(const FVector4& InRadii, const FSlateColor& InColor, float InWidth) : CornerRadii(InRadii), Color(InColor), Width(InWidth) {}
	FSlateBrushOutlineSettings(float InUniformRadius, const FSlateColor& InColor, float InWidth)
		: CornerRadii(InUniformRadius, InUniformRadius, InUniformRadius, InUniformRadius), Color(InColor), Width(InWidth)
	{
	}

	// Top left, top right, bottom right, bottom left.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector4 CornerRadii = FVector4(0.0, 0.0, 0.0, 0.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor Color = FSlateColor(FLinearColor(0.f, 0.f, 0.f, 0.f));
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Width = 0.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<ESlateBrushRoundingType::Type> RoundingType = ESlateBrushRoundingType::HalfHeightRadius;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bUseBrushTransparency = false;

	bool operator==(const FSlateBrushOutlineSettings& Other) const
	{
		return CornerRadii == Other.CornerRadii && Color == Other.Color && Width == Other.Width && RoundingType == Other.RoundingType
			&& bUseBrushTransparency == Other.bUseBrushTransparency;
	}
};

USTRUCT(BlueprintType)
struct SLATE_API FSlateBrush
{
	GENERATED_BODY()

	FSlateBrush();
	virtual ~FSlateBrush() = default;

	// The size the image wants (a brush's desired size).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector2D ImageSize = FVector2D(32.0, 32.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FMargin Margin;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor TintColor = FSlateColor(FLinearColor(1.f, 1.f, 1.f, 1.f));
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrushOutlineSettings OutlineSettings;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<UObject> ResourceObject;
	UPROPERTY(EditAnywhere)
	FName ResourceName;
	// The part of the resource drawn, in 0..1 texture coordinates; an empty box means all of it.
	UPROPERTY(EditAnywhere)
	FBox2D UVRegion = FBox2D(ForceInit);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<ESlateBrushDrawType::Type> DrawAs = ESlateBrushDrawType::Image;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<ESlateBrushTileType::Type> Tiling = ESlateBrushTileType::NoTile;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<ESlateBrushMirrorType::Type> Mirroring = ESlateBrushMirrorType::NoMirror;

	const FVector2D& GetImageSize() const { return ImageSize; }
	void SetImageSize(const FVector2D& InSize) { ImageSize = InSize; }
	const FMargin& GetMargin() const { return Margin; }
	FLinearColor GetTint(const class FWidgetStyle& InWidgetStyle) const { return TintColor.GetColor(InWidgetStyle); }
	UObject* GetResourceObject() const { return ResourceObject.Get(); }
	void SetResourceObject(UObject* InResourceObject) { ResourceObject = InResourceObject; }
	const FName& GetResourceName() const { return ResourceName; }
	bool HasUObject() const { return ResourceObject.Get() != nullptr; }
	ESlateBrushDrawType::Type GetDrawType() const { return DrawAs; }
	const FBox2D& GetUVRegion() const { return UVRegion; }
	void SetUVRegion(const FBox2D& InRegion) { UVRegion = InRegion; }

	bool operator==(const FSlateBrush& Other) const;
	bool operator!=(const FSlateBrush& Other) const { return !(*this == Other); }
};

// A solid colour.
struct SLATE_API FSlateColorBrush : public FSlateBrush
{
	FSlateColorBrush(const FLinearColor& InColor);
	FSlateColorBrush(const FColor& InColor) : FSlateColorBrush(FLinearColor(InColor)) {}
};

// Draws nothing.
struct SLATE_API FSlateNoResource : public FSlateBrush
{
	FSlateNoResource(const FVector2D& InImageSize = FVector2D(0.0, 0.0));
};

// An image of a resource object (texture, render target, material).
struct SLATE_API FSlateImageBrush : public FSlateBrush
{
	FSlateImageBrush(UObject* InResourceObject, const FVector2D& InImageSize, const FSlateColor& InTint = FSlateColor(FLinearColor(1.f, 1.f, 1.f, 1.f)));
};

// A nine-sliced box of a resource (or of a solid colour without one).
struct SLATE_API FSlateBoxBrush : public FSlateBrush
{
	FSlateBoxBrush(UObject* InResourceObject, const FMargin& InMargin, const FSlateColor& InTint = FSlateColor(FLinearColor(1.f, 1.f, 1.f, 1.f)));
};

// A rounded box: fill colour, one corner radius or four, and an outline.
struct SLATE_API FSlateRoundedBoxBrush : public FSlateBrush
{
	FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius, const FSlateColor& InOutlineColor = FSlateColor(FLinearColor(0.f, 0.f, 0.f, 0.f)),
		float InOutlineWidth = 0.f, const FVector2D& InImageSize = FVector2D(0.0, 0.0));
	FSlateRoundedBoxBrush(const FSlateColor& InFillColor, const FVector4& InRadii, const FSlateColor& InOutlineColor = FSlateColor(FLinearColor(0.f, 0.f, 0.f, 0.f)),
		float InOutlineWidth = 0.f, const FVector2D& InImageSize = FVector2D(0.0, 0.0));
	// A pill: every corner half the height.
	explicit FSlateRoundedBoxBrush(const FSlateColor& InFillColor);
};
