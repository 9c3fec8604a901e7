// Pictures a viewer made (PNG files) compared region by region with a reference picture: the mean
// colour of each block of a grid, with the parts the interface covers left out. Pictures drawn by
// different roads (off screen, in a window, by the director camera) differ in small ways (filtering,
// rounding); the scene's objects in their places show in the blocks' pattern, which the correlation
// of their brightness measures, and a dimming overlay scales brightness without changing it.
#pragma once

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace VornicIntegration
{
	struct FPicture
	{
		int Width = 0;
		int Height = 0;
		// 8-bit RGB, rows from the top.
		std::vector<unsigned char> Rgb;

		bool IsValid() const { return Width > 0 && Height > 0 && Rgb.size() == size_t(Width) * size_t(Height) * 3; }

		// The picture in a PNG file; an invalid picture when it cannot be read.
		static FPicture Load(const std::filesystem::path& File)
		{
			FPicture Picture;
			png_image Image{};
			Image.version = PNG_IMAGE_VERSION;
			if (!png_image_begin_read_from_file(&Image, File.c_str()))
			{
				return Picture;
			}
			Image.format = PNG_FORMAT_RGB;
			std::vector<unsigned char> Pixels(PNG_IMAGE_SIZE(Image));
			if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr))
			{
				png_image_free(&Image);
				return Picture;
			}
			Picture.Width = int(Image.width);
			Picture.Height = int(Image.height);
			Picture.Rgb = std::move(Pixels);
			return Picture;
		}

		// Colour of one pixel, 0 to 1 a channel.
		std::array<double, 3> At(int X, int Y) const
		{
			const size_t I = (size_t(Y) * size_t(Width) + size_t(X)) * 3;
			return {Rgb[I] / 255.0, Rgb[I + 1] / 255.0, Rgb[I + 2] / 255.0};
		}
	};

	// A rectangle in pixels of the picture (a widget's place in a widget dump).
	struct FPictureRect
	{
		double X = 0.0;
		double Y = 0.0;
		double W = 0.0;
		double H = 0.0;
		bool Overlaps(double Left, double Top, double Right, double Bottom) const
		{
			return Left < X + W && X < Right && Top < Y + H && Y < Bottom;
		}
	};

	inline double Brightness(const std::array<double, 3>& C) { return 0.2126 * C[0] + 0.7152 * C[1] + 0.0722 * C[2]; }

	// The mean colour of each block of a grid of Columns x Rows over the picture, row by row.
	struct FBlocks
	{
		int Columns = 0;
		int Rows = 0;
		std::vector<std::array<double, 3>> Colors;
		// Blocks taken into a comparison (all unless some were left out).
		std::vector<bool> Used;

		static FBlocks Of(const FPicture& Picture, int Columns, int Rows)
		{
			FBlocks Blocks;
			Blocks.Columns = Columns;
			Blocks.Rows = Rows;
			Blocks.Colors.assign(size_t(Columns) * size_t(Rows), {0.0, 0.0, 0.0});
			Blocks.Used.assign(Blocks.Colors.size(), Picture.IsValid());
			if (!Picture.IsValid())
			{
				return Blocks;
			}
			for (int BY = 0; BY < Rows; ++BY)
			{
				for (int BX = 0; BX < Columns; ++BX)
				{
					const int X0 = BX * Picture.Width / Columns;
					const int X1 = (BX + 1) * Picture.Width / Columns;
					const int Y0 = BY * Picture.Height / Rows;
					const int Y1 = (BY + 1) * Picture.Height / Rows;
					std::array<double, 3> Sum{0.0, 0.0, 0.0};
					for (int Y = Y0; Y < Y1; ++Y)
					{
						for (int X = X0; X < X1; ++X)
						{
							const std::array<double, 3> C = Picture.At(X, Y);
							Sum[0] += C[0];
							Sum[1] += C[1];
							Sum[2] += C[2];
						}
					}
					const double N = std::max(1, (X1 - X0) * (Y1 - Y0));
					Blocks.Colors[size_t(BY) * size_t(Columns) + size_t(BX)] = {Sum[0] / N, Sum[1] / N, Sum[2] / N};
				}
			}
			return Blocks;
		}

		// Leaves out the blocks that a rectangle of a picture of that size touches, with a margin.
		void LeaveOut(const FPictureRect& Rect, int PictureWidth, int PictureHeight, double Margin = 4.0)
		{
			for (int BY = 0; BY < Rows; ++BY)
			{
				for (int BX = 0; BX < Columns; ++BX)
				{
					const double Left = double(BX) * PictureWidth / Columns - Margin;
					const double Right = double(BX + 1) * PictureWidth / Columns + Margin;
					const double Top = double(BY) * PictureHeight / Rows - Margin;
					const double Bottom = double(BY + 1) * PictureHeight / Rows + Margin;
					if (Rect.Overlaps(Left, Top, Right, Bottom))
					{
						Used[size_t(BY) * size_t(Columns) + size_t(BX)] = false;
					}
				}
			}
		}

		size_t UsedCount() const { return size_t(std::count(Used.begin(), Used.end(), true)); }
	};

	// How the used blocks of a picture compare with the same blocks of a reference.
	struct FPictureComparison
	{
		// Correlation of the blocks' brightness: 1 for the same pattern (also when one is dimmed),
		// about 0 for unrelated pictures or a flat one.
		double Correlation = 0.0;
		// Mean absolute difference of the blocks' colours, 0 to 1, and the largest of one block.
		double MeanDifference = 1.0;
		double LargestDifference = 1.0;
		// The picture's mean brightness over the reference's.
		double BrightnessRatio = 0.0;
		// Spread (standard deviation) of the picture's block brightness: near 0 for a flat picture.
		double Spread = 0.0;
		size_t Blocks = 0;
	};

	// Compares the blocks used in Picture (and in Reference) with each other.
	inline FPictureComparison Compare(const FBlocks& Picture, const FBlocks& Reference)
	{
		FPictureComparison Result;
		if (Picture.Colors.size() != Reference.Colors.size())
		{
			return Result;
		}
		std::vector<double> A;
		std::vector<double> B;
		double Difference = 0.0;
		double Largest = 0.0;
		for (size_t I = 0; I < Picture.Colors.size(); ++I)
		{
			if (!Picture.Used[I] || !Reference.Used[I])
			{
				continue;
			}
			A.push_back(Brightness(Picture.Colors[I]));
			B.push_back(Brightness(Reference.Colors[I]));
			double Block = 0.0;
			for (int C = 0; C < 3; ++C)
			{
				Block += std::abs(Picture.Colors[I][size_t(C)] - Reference.Colors[I][size_t(C)]) / 3.0;
			}
			Difference += Block;
			Largest = std::max(Largest, Block);
		}
		Result.Blocks = A.size();
		if (A.size() < 2)
		{
			return Result;
		}
		const double N = double(A.size());
		double MeanA = 0.0;
		double MeanB = 0.0;
		for (size_t I = 0; I < A.size(); ++I)
		{
			MeanA += A[I] / N;
			MeanB += B[I] / N;
		}
		double Covariance = 0.0;
		double VarianceA = 0.0;
		double VarianceB = 0.0;
		for (size_t I = 0; I < A.size(); ++I)
		{
			Covariance += (A[I] - MeanA) * (B[I] - MeanB);
			VarianceA += (A[I] - MeanA) * (A[I] - MeanA);
			VarianceB += (B[I] - MeanB) * (B[I] - MeanB);
		}
		Result.Correlation = VarianceA > 0.0 && VarianceB > 0.0 ? Covariance / std::sqrt(VarianceA * VarianceB) : 0.0;
		Result.MeanDifference = Difference / N;
		Result.LargestDifference = Largest;
		Result.BrightnessRatio = MeanB > 0.0 ? MeanA / MeanB : 0.0;
		Result.Spread = std::sqrt(VarianceA / N);
		return Result;
	}

	inline std::string Describe(const FPictureComparison& C)
	{
		char Text[240];
		std::snprintf(Text, sizeof(Text), "correlation %.3f, mean difference %.3f (at most %.3f a block), brightness ratio %.3f, spread %.3f over %zu blocks",
			C.Correlation, C.MeanDifference, C.LargestDifference, C.BrightnessRatio, C.Spread, C.Blocks);
		return Text;
	}

	// The share of the rectangle's pixels that Test accepts.
	template <typename FTest>
	double ShareOf(const FPicture& Picture, const FPictureRect& Rect, FTest&& Test)
	{
		const int X0 = std::clamp(int(Rect.X), 0, Picture.Width);
		const int X1 = std::clamp(int(Rect.X + Rect.W), 0, Picture.Width);
		const int Y0 = std::clamp(int(Rect.Y), 0, Picture.Height);
		const int Y1 = std::clamp(int(Rect.Y + Rect.H), 0, Picture.Height);
		size_t Accepted = 0;
		for (int Y = Y0; Y < Y1; ++Y)
		{
			for (int X = X0; X < X1; ++X)
			{
				Accepted += Test(Picture.At(X, Y)) ? 1 : 0;
			}
		}
		const size_t All = size_t(std::max(0, X1 - X0)) * size_t(std::max(0, Y1 - Y0));
		return All > 0 ? double(Accepted) / double(All) : 0.0;
	}

	// The share of the pixels in the rectangle (inside it, or outside it for bOutside) whose colour
	// differs between two pictures of one size by more than Threshold in some channel.
	inline double ChangedShare(const FPicture& A, const FPicture& B, const FPictureRect& Rect, double Threshold, bool bOutside = false)
	{
		if (!A.IsValid() || A.Width != B.Width || A.Height != B.Height)
		{
			return 1.0;
		}
		size_t Changed = 0;
		size_t All = 0;
		for (int Y = 0; Y < A.Height; ++Y)
		{
			for (int X = 0; X < A.Width; ++X)
			{
				const bool bInside = X >= Rect.X && X < Rect.X + Rect.W && Y >= Rect.Y && Y < Rect.Y + Rect.H;
				if (bInside == bOutside)
				{
					continue;
				}
				const std::array<double, 3> P = A.At(X, Y);
				const std::array<double, 3> Q = B.At(X, Y);
				++All;
				Changed += (std::abs(P[0] - Q[0]) > Threshold || std::abs(P[1] - Q[1]) > Threshold || std::abs(P[2] - Q[2]) > Threshold) ? 1 : 0;
			}
		}
		return All > 0 ? double(Changed) / double(All) : 0.0;
	}
}
