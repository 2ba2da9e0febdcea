#pragma once

// Tree image indexes, which double as the node's kind (a record's ImgIndex); wizard/NodeImages
// draws the pictures they stand for.
namespace img {
constexpr int ClassNode = 0;
constexpr int RootFolder = 1;
constexpr int Field = 2;
constexpr int Private = 3;
constexpr int Protected = 4;
constexpr int Public = 5;
constexpr int Published = 6;
constexpr int Property = 11;
constexpr int ReadMember = 12;
constexpr int WriteMember = 13;
constexpr int Count = 14;
} // namespace img
