#pragma once
// Picture sizes without decoding the picture: the reader is chosen by the file's extension (as the
// picture loader of the program does), and only the header is read where the format allows it.

#include <QString>

// Width and height in pixels of the picture in FileName. Known formats: BMP, ICO, WMF and EMF
// (metafile frames at 96 pixels per inch), JPEG (.jpg, .jpeg), GIF, PNG, and whatever else the
// installed Qt image readers understand by extension. Any failure (missing file, unknown extension,
// damaged header) gives 0 and 0 and is not reported.
void GetImageDimensions(const QString& FileName, int& Width, int& Height);
