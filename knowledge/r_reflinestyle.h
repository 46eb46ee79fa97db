// R_RefLineStyle: the drawing style of one reference line by its place in its
// set. Style 0 is the middle line(s), 1 the inner lines, 2 the emphasised
// outer lines; graphs draw 0 and 1 plain and 2 emphasised.
#pragma once

// Style (0, 1 or 2) of line i of a set of n lines.
int R_RefLineStyle(int i, int n);
