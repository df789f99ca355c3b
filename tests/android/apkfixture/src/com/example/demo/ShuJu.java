package com.example.demo;

public class ShuJu {
    public static int rg_add(int a, int b) {
        return a + b;
    }
}
